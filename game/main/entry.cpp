// entry.cpp: the game binary's entry point. Hands the command line to the app.
#include "engine/core/log.h"

int main(int, char**) {
    log_print("Бурьянобой");
    return 0;
}
