#include "table/ResourceWriter.h"

#include "table/RecordFormat.h"

void ResourceWriter::WriteRecord(const std::string& key, const std::string& value) {
    record_.clear();
    record_format::AppendRecord(record_, key, value);
    out_.Write(record_);
}
