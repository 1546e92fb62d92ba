#include "game/ui/licence_texts.h"

namespace {

const char* const MIT_BODY =
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
    "associated documentation files (the \"Software\"), to deal in the Software without restriction, including "
    "without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell "
    "copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the "
    "following conditions:\n\n"
    "The above copyright notice and this permission notice shall be included in all copies or substantial "
    "portions of the Software.\n\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
    "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
    "EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER "
    "IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE "
    "USE OR OTHER DEALINGS IN THE SOFTWARE.";

std::string mit(const std::string& head) { return head + "\n\nMIT License\n\n" + MIT_BODY; }

const char* const ZLIB_BODY =
    "This software is provided 'as-is', without any express or implied warranty. In no event will the authors "
    "be held liable for any damages arising from the use of this software.\n\n"
    "Permission is granted to anyone to use this software for any purpose, including commercial applications, "
    "and to alter it and redistribute it freely, subject to the following restrictions:\n\n"
    "1. The origin of this software must not be misrepresented; you must not claim that you wrote the original "
    "software. If you use this software in a product, an acknowledgment in the product documentation would be "
    "appreciated but is not required.\n"
    "2. Altered source versions must be plainly marked as such, and must not be misrepresented as being the "
    "original software.\n"
    "3. This notice may not be removed or altered from any source distribution.";

const char* const CURL_BODY =
    "Permission to use, copy, modify, and distribute this software for any purpose with or without fee is "
    "hereby granted, provided that the above copyright notice and this permission notice appear in all "
    "copies.\n\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
    "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT OF THIRD "
    "PARTY RIGHTS. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER "
    "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH "
    "THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.\n\n"
    "Except as contained in this notice, the name of a copyright holder shall not be used in advertising or "
    "otherwise to promote the sale, use or other dealings in this Software without prior written authorization "
    "of the copyright holder.";

const char* const VERA_BODY =
    "Permission is hereby granted, free of charge, to any person obtaining a copy of the fonts accompanying this "
    "license (\"Fonts\") and associated documentation files (the \"Font Software\"), to reproduce and distribute "
    "the Font Software, including without limitation the rights to use, copy, merge, publish, distribute, and/or "
    "sell copies of the Font Software, and to permit persons to whom the Font Software is furnished to do so, "
    "subject to the following conditions:\n\n"
    "The above copyright and trademark notices and this permission notice shall be included in all copies of "
    "one or more of the Font Software typefaces.\n\n"
    "The Font Software may be modified, altered, or added to, and in particular the designs of glyphs or "
    "characters in the Fonts may be modified and additional glyphs or characters may be added to the Fonts, only "
    "if the fonts are renamed to names not containing either the words \"Bitstream\" or the word \"Vera\".\n\n"
    "This License becomes null and void to the extent applicable to Fonts or Font Software that has been "
    "modified and is distributed under the \"Bitstream Vera\" names.\n\n"
    "The Font Software may be sold as part of a larger software package but no copy of one or more of the Font "
    "Software typefaces may be sold by itself.\n\n"
    "THE FONT SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
    "LIMITED TO ANY WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT OF "
    "COPYRIGHT, PATENT, TRADEMARK, OR OTHER RIGHT. IN NO EVENT SHALL BITSTREAM OR THE GNOME FOUNDATION BE LIABLE "
    "FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, INCLUDING ANY GENERAL, SPECIAL, INDIRECT, INCIDENTAL, OR "
    "CONSEQUENTIAL DAMAGES, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF THE USE OR "
    "INABILITY TO USE THE FONT SOFTWARE OR FROM OTHER DEALINGS IN THE FONT SOFTWARE.\n\n"
    "Except as contained in this notice, the names of Gnome, the Gnome Foundation, and Bitstream Inc., shall not "
    "be used in advertising or otherwise to promote the sale, use or other dealings in this Font Software "
    "without prior written authorization from the Gnome Foundation or Bitstream Inc., respectively. For further "
    "information, contact: fonts at gnome dot org.";

std::vector<LicenceNotice> make_notices() {
    std::vector<LicenceNotice> n;
    n.push_back({"SDL2", "окно, звук и касания на компьютере (zlib)",
                 std::string("Simple DirectMedia Layer\nCopyright (C) 1997-2023 Sam Lantinga <slouken@libsdl.org>"
                             "\n\nzlib License\n\n") + ZLIB_BODY,
                 true, false});
    n.push_back({"stb", "картинки, шрифт и звук Ogg (MIT или общественное достояние)",
                 mit("stb_image, stb_image_write, stb_truetype, stb_vorbis\nCopyright (c) 2014-2022 Sean Barrett"),
                 true, true});
    n.push_back({"glm", "математика трёхмерного мира (MIT)", mit("OpenGL Mathematics (GLM)\nCopyright (c) 2005-2015 G-Truc Creation"),
                 true, true});
    n.push_back({"nlohmann/json", "файлы данных и профиль (MIT)", mit("JSON for Modern C++\nCopyright (c) 2013-2022 Niels Lohmann"),
                 true, true});
    n.push_back({"libcurl", "отправка анонимной статистики на компьютере (curl)",
                 std::string("curl and libcurl\nCopyright (c) 1996-2022, Daniel Stenberg, <daniel@haxx.se>, and many "
                             "contributors. All rights reserved.\n\nCOPYRIGHT AND PERMISSION NOTICE\n\n") +
                     CURL_BODY,
                 true, false});
    n.push_back({"Emscripten", "работа игры в браузере (MIT)", mit("Emscripten\nCopyright (c) 2010-2022 The Emscripten Authors"),
                 false, true});
    n.push_back({"DejaVu Sans", "шрифт всех надписей (лицензия Bitstream Vera)",
                 std::string("DejaVu Fonts\nCopyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera "
                             "is a trademark of Bitstream, Inc. DejaVu changes are in public domain.\n\nBitstream Vera "
                             "Fonts Copyright\n\n") +
                     VERA_BODY,
                 true, true});
    return n;
}

}  // namespace

const std::vector<LicenceNotice>& licence_notices() {
    static const std::vector<LicenceNotice> notices = make_notices();
    return notices;
}

std::vector<LicenceNotice> shipped_notices(bool web) {
    std::vector<LicenceNotice> out;
    for (const LicenceNotice& n : licence_notices())
        if (web ? n.web : n.desktop) out.push_back(n);
    return out;
}
