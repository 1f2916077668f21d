#pragma once

#include "save/Save.h"

#include <string>

// Writes records as "KEY#value#" CR LF, every byte of key and value as it is
// (LF becomes CR LF), onto a save's output:
//
//     save::Replace(name, [&](save::Sink& out) {
//         ResourceWriter writer(out);
//         writer.WriteRecord(key, value);
//     });
class ResourceWriter {
public:
    explicit ResourceWriter(save::Sink& out) : out_(out) {}
    ResourceWriter(const ResourceWriter&) = delete;
    ResourceWriter& operator=(const ResourceWriter&) = delete;

    void WriteRecord(const std::string& key, const std::string& value);

private:
    save::Sink& out_;
    std::string record_; // reused, so that a record costs no allocation
};
