/*
 * Moves whole record files between disk and a list of key and value pairs, using the program's own
 * reader and writer. ReadRecords reports trouble as test failures, while WriteRecords leaves it to
 * the caller through its return value and message.
 */
#include "tests/support/RecordFiles.h"

#include "save/Save.h"
#include "table/ResourceReader.h"
#include "table/ResourceWriter.h"

#include <gtest/gtest.h>

namespace testing_support {

const std::string WorkedExample = "// Greetings table\r\n"
                                  "GREETING#Hello, world!#\r\n"
                                  "FAREWELL#\r\n"
                                  "  Good bye,\r\n"
                                  "  see you soon#   / a comment after a record\r\n"
                                  "  #orphan value#\r\n"
                                  "EMPTY#   #\r\n"
                                  "PATH#a/b #\r\n";

// The checks are not fatal, so after a failure the caller still receives the records read up to
// then, in file order.
Records ReadRecords(const std::filesystem::path& file) {
    ResourceReader reader;
    EXPECT_TRUE(reader.Open(file)) << file << ": " << reader.ErrorText();
    Records records;
    while (!reader.AtEnd()) {
        ResourceRecord r = reader.ReadRecord();
        records.emplace_back(std::move(r.Key), std::move(r.Value));
    }
    EXPECT_FALSE(reader.Failed()) << reader.ErrorText();
    reader.Close();
    return records;
}

bool WriteRecords(const std::filesystem::path& file, const Records& records, std::string* error) {
    const save::Result saved = save::Replace(file, [&](save::Sink& out) {
        ResourceWriter writer(out);
        for (const auto& [key, value] : records)
            writer.WriteRecord(key, value);
    });
    // The message is overwritten on success too, and a null pointer means the caller does not want
    // it.
    if (error)
        *error = saved.message;
    return saved.ok();
}

} // namespace testing_support
