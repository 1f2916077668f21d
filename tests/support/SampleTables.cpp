/*
 * Builds tables of "key#value#" records as one string each, from nothing but the arguments and a
 * fixed word list, so equal arguments give equal bytes.
 */
#include "tests/support/SampleTables.h"

namespace samples {

namespace {
const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do "
                          "eiusmod tempor incididunt ut labore et dolore magna aliqua ";
} // namespace

std::string NumberedTable(int records, const std::string& keyPrefix) {
    std::string out;
    for (int i = 0; i < records; ++i)
        out += keyPrefix + std::to_string(i) + "#v" + std::to_string(i) + "#\r\n";
    return out;
}

std::string WordTable(int records, int valueSize, const std::string& keyPrefix) {
    std::string out;
    // The 20 spare bytes per record cover key, number, hashes and line end; longer prefixes merely
    // make the string grow.
    out.reserve(static_cast<std::size_t>(records) * (valueSize + 20));
    for (int i = 0; i < records; ++i) {
        out += keyPrefix;
        out += std::to_string(i);
        out += '#';
        // Each record starts 7 bytes further into the words, wrapping round, so neighbouring
        // values differ.
        for (int n = 0; n < valueSize; ++n)
            out += words[(static_cast<std::size_t>(i) * 7 + n) % words.size()];
        if (i % 10 == 0)
            out += "\r\nsecond line";
        out += "#\r\n";
    }
    return out;
}

std::string OneValueTable(std::size_t valueBytes, const std::string& key) {
    std::string line;
    for (int i = 0; i < 8; ++i)
        line += words;
    line += "\r\n";
    std::string out = key + "#";
    out.reserve(valueBytes + key.size() + 4);
    // Adds whole 970-byte lines while they fit: valueBytes 2000 gives 1940.
    while (out.size() + line.size() <= valueBytes + key.size() + 1)
        out += line;
    return out + "#\r\n";
}

} // namespace samples
