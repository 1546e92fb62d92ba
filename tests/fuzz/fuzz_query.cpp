// The page's query text.
#include "engine/platform/browser_bridge.h"
#include "tests/fuzz/fuzz_support.h"

// Hands arbitrary bytes as text to the query parser and drops the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    (void)BrowserBridge::parse_query(fuzz_text(data, size));
    return 0;
}
