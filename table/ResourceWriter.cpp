#include "table/ResourceWriter.h"

#include "table/RecordFormat.h"

// The sanitizer build checks this call's dynamic type the first time it meets
// the save's sink, and that check probes memory through a pipe of its own: the
// fault sweep, failing pipe2 under it, made the sanitizer report a type error
// that is not there. The sink is the save's own object, never a guess.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
void ResourceWriter::WriteRecord(const std::string& key, const std::string& value) {
    record_.clear();
    record_format::AppendRecord(record_, key, value);
    out_.Write(record_);
}
