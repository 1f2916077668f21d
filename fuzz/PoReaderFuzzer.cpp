// Arbitrary bytes read as a PO file: the reader must end and never crash;
// what it takes, written again and read back, must give the same messages.

#include "po/Reader.h"
#include "po/Writer.h"

#include <cstdlib>
#include <vector>

namespace {

bool Same(const catalog::Message& a, const catalog::Message& b) {
    return a.key == b.key && a.source == b.source && a.translation == b.translation &&
           a.state == b.state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        // As a compendium is read: entries without keys, plural ones passed
        // over. It must end and never crash either.
        po::File compendium;
        po::Problem refused;
        if (!po::Read(bytes, compendium, refused, [](catalog::Message&) {}, true) &&
            (refused.line < 1 || refused.text.empty()))
            std::abort();
    }
    po::File file;
    po::Problem problem;
    std::vector<catalog::Message> messages;
    if (!po::Read(bytes, file, problem, [&](catalog::Message& m) { messages.push_back(m); })) {
        if (problem.line < 1 || problem.text.empty())
            std::abort();
        return 0;
    }
    std::string out;
    po::AppendHeader(out, {"c", "p", "d", "l"}, file.textCharset);
    std::vector<const catalog::Message*> written;
    for (const catalog::Message& m : messages) {
        // An empty translation of an empty source is no translation at all.
        if (m.state == catalog::State::Translated && m.translation.empty() && m.source.empty())
            continue;
        if (po::Unwritable(m.key, file.textCharset) || po::Unwritable(m.source, file.textCharset) ||
            po::Unwritable(m.translation, file.textCharset) ||
            po::Unwritable(m.previousSource, file.textCharset))
            continue;
        po::AppendMessage(out, m, file.textCharset);
        written.push_back(&m);
    }
    if (written.empty())
        return 0;
    po::File again;
    std::vector<catalog::Message> readAgain;
    if (!po::Read(out, again, problem, [&](catalog::Message& m) { readAgain.push_back(m); }) ||
        readAgain.size() != written.size())
        std::abort();
    for (std::size_t i = 0; i < written.size(); ++i)
        if (!Same(*written[i], readAgain[i]))
            std::abort();
    return 0;
}
