// sample-table: writes a generated table to standard output, for scripts
// that measure or show the program.
//   sample-table words RECORDS [PREFIX]     records of about 40 bytes
//   sample-table numbered RECORDS [PREFIX]  records "<prefix><i>#v<i>#"
//   sample-table one-value BYTES            one record with a huge value
#include "tests/support/SampleTables.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s words|numbered|one-value COUNT [PREFIX]\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    const long long count = std::atoll(argv[2]);
    std::string table;
    if (kind == "words")
        table = argc == 4 ? samples::WordTable(static_cast<int>(count), 40, argv[3])
                          : samples::WordTable(static_cast<int>(count));
    else if (kind == "numbered")
        table = argc == 4 ? samples::NumberedTable(static_cast<int>(count), argv[3])
                          : samples::NumberedTable(static_cast<int>(count));
    else if (kind == "one-value")
        table = samples::OneValueTable(static_cast<std::size_t>(count));
    else {
        std::fprintf(stderr, "%s: unknown kind %s\n", argv[0], argv[1]);
        return 2;
    }
    if (std::fwrite(table.data(), 1, table.size(), stdout) != table.size() ||
        std::fflush(stdout) != 0) {
        std::perror("sample-table");
        return 1;
    }
    return 0;
}
