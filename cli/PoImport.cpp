// po import: a PO file made by po export, and perhaps rewritten by a PO
// editor or gettext's tools since, made a table again: msgctxt the key,
// msgstr the value, and the source text where msgstr is still empty.

#include "cli/Escaping.h"
#include "cli/Importer.h"
#include "cli/Input.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "po/Iconv.h"
#include "po/Reader.h"
#include "text/Utf8.h"

#include <memory>
#include <optional>
#include <string>

namespace resmerge {

namespace {

// Keys and values into the table's encoding where it is not the PO text's.
// `from` is the file's text charset, known once its messages are read: the
// conversion opens at the first text.
class Recoding {
public:
    Recoding(const po::Charset& from, const po::Charset& to) : from_(from), to_(to) {}

    bool Needed() const {
        return from_.IsUtf8() != to_.IsUtf8() || from_.CodePage() != to_.CodePage();
    }
    bool operator()(std::string& text, char32_t& lacking) {
        if (!Needed())
            return true;
        if (!converter_)
            converter_.emplace(from_.GettextName(), to_.GettextName());
        std::string out;
        std::size_t failedAt = 0;
        if (converter_->Convert(text, out, failedAt) != po::Converted::Done) {
            if (from_.IsUtf8())
                text::DecodeUtf8(std::string_view(text).substr(failedAt), lacking);
            return false;
        }
        text = std::move(out);
        return true;
    }

private:
    const po::Charset& from_;
    const po::Charset& to_;
    std::optional<po::Converter> converter_;
};

} // namespace

int PoImport(const Options& options) {
    const std::string& poFile = options.operands[0];
    const std::string poName = ShownName(poFile);
    std::optional<text::TableEncoding> given;
    if (!EncodingOption(options.encoding, given))
        return ExitUsage;
    Bytes bytes;
    std::string error;
    if (!ReadBytes(poFile, bytes, error)) {
        Message(poName + ": cannot read: " + error + "; " + OutputName(options.output) +
                " was not written");
        return ExitFailed;
    }
    po::File file;
    // An entry of po export takes 80 bytes or more.
    Importer importer(options, poFile, bytes.size / 80 + 1);
    std::optional<po::Charset> named;
    if (given) {
        named = po::Charset::Of(*given);
        const auto recoding = std::make_shared<Recoding>(file.textCharset, *named);
        importer.SetRecoding(
            [recoding](std::string& text, char32_t& lacking) { return (*recoding)(text, lacking); },
            given->Name());
    }
    po::Problem problem;
    const bool read =
        po::Read(bytes.View(), file, problem, [&](catalog::Message& m) { importer.Take(m); });
    bytes = Bytes();
    if (!read) {
        // A file gettext refuses is told alone: its later messages were
        // never read.
        Err().Line(Where(poFile, static_cast<std::size_t>(problem.line)) + problem.text);
        Message(poName + ": not a PO file that can be read" + importer.NotWritten());
        return ExitFailed;
    }
    if (options.verbosity != Verbosity::Quiet)
        for (const long line : file.withoutContext)
            Err().Line(Where(poFile, static_cast<std::size_t>(line)) +
                       "an entry without msgctxt names no key; left out");
    return importer.Finish();
}

} // namespace resmerge
