// Arbitrary bytes read as an XLIFF file: the reader must end and never crash,
// a refusal must say why; what it takes, written again in each version and
// read back, must give the same messages.

#include "fuzz/MemFile.h"
#include "xliff/Reader.h"
#include "xliff/Writer.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool Same(const catalog::Message& a, const catalog::Message& b) {
    return a.key == b.key && a.source == b.source && a.translation == b.translation &&
           a.state == b.state;
}

// Reads the file; false when the reader refused it.
bool ReadAll(const fuzz::MemFile& file, std::vector<catalog::Message>& messages) {
    const int fd = ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    xliff::Reader reader;
    const bool ok = reader.Read(fd, [&](catalog::Message& m) {
        messages.push_back(m);
        return true;
    });
    ::close(fd);
    if (!ok && reader.Error().empty())
        std::abort();
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemFile file;
    file.Set(data, size);
    std::vector<catalog::Message> messages;
    if (!ReadAll(file, messages))
        return 0;
    const text::TableCodec text(text::TableEncoding::Utf8());
    for (const xliff::Version version : {xliff::Version::V1_2, xliff::Version::V2_0}) {
        const xliff::Writer writer(version, text);
        std::string out;
        writer.Begin(out, {"f", "en", "fr"});
        std::vector<const catalog::Message*> written;
        for (const catalog::Message& m : messages) {
            // A fuzzy translation is never empty: the file shows an empty
            // one as still to do.
            if ((m.state == catalog::State::Fuzzy && m.translation.empty()) || writer.Refuse(m))
                continue;
            writer.Append(out, m, "u" + std::to_string(written.size()));
            written.push_back(&m);
        }
        writer.End(out);
        file.Set(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
        std::vector<catalog::Message> again;
        if (!ReadAll(file, again) || again.size() != written.size())
            std::abort();
        for (std::size_t i = 0; i < written.size(); ++i)
            if (!Same(*written[i], again[i]))
                std::abort();
    }
    return 0;
}
