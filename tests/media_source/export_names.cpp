// Prints the names of the export list, one a line, for the export test:
// the whole list, or with the argument "basic" only the basic exports.
#include <cstdio>
#include <cstring>

#include "media_source/zidero_exports.h"

#define ZIDERO_PRINT_NAME(result, name, parameters, arguments) puts(#name);

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "basic") == 0) {
        ZIDERO_BASIC_EXPORTS(ZIDERO_PRINT_NAME)
    } else {
        ZIDERO_EXPORTS(ZIDERO_PRINT_NAME)
    }
    return 0;
}
