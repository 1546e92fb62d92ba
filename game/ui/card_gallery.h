// card_gallery.h: two pages for looking at the cards and the faces: the skill buttons,
// skill cards, stick cards and stick plates (`buryanoboy --headless --card-gallery --size
// 1920x1080 --grab 40:cards.png`), and every hero face with its burns and dabs, the
// neighbour's portrait and two speech bubbles speaking (`--face-gallery`). Main thread only.
#pragma once
#include <memory>

class Node;

std::unique_ptr<Node> make_card_gallery();
std::unique_ptr<Node> make_face_gallery();
