// xliff import: an XLIFF file made by xliff export, and perhaps rewritten by
// a translation tool since, made a table again: each unit's key with its
// target, or its source text where it has none yet.

#include "cli/Escaping.h"
#include "cli/Importer.h"
#include "cli/Input.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "text/TableCodec.h"
#include "xliff/Reader.h"

#include <optional>
#include <unistd.h>

namespace resmerge {

int XliffImport(const Options& options) {
    const std::string& file = options.operands[0];
    const std::string fileName = ShownName(file);
    std::optional<text::TableEncoding> named;
    if (!EncodingOption(options.encoding, named))
        return ExitUsage;
    std::string error;
    std::size_t size = 0;
    // Read as it streams in: a file of any size costs the memory of one unit.
    const int fd = OpenInputFile(file, size, error);
    if (fd < 0) {
        Message(fileName + ": cannot read: " + error + "; " + OutputName(options.output) +
                " was not written");
        return ExitFailed;
    }
    // A unit of xliff export takes 200 bytes or more.
    Importer importer(options, file, size / 200 + 1);
    std::optional<text::TableCodec> text;
    xliff::Reader reader;
    const bool read = reader.Read(fd, [&](xliff::Message& m) {
        if (!text) {
            // The file names the table's encoding before its first unit.
            std::optional<text::TableEncoding> encoding = named;
            if (!encoding && !reader.TableEncoding().empty()) {
                encoding = text::TableEncoding::Named(reader.TableEncoding());
                if (!encoding) {
                    importer.Refuse(static_cast<std::size_t>(m.line),
                                    "the file names the table's encoding \"" +
                                        Shown(reader.TableEncoding(), true) +
                                        "\", which resmerge does not know: give --encoding");
                    return false;
                }
            }
            text.emplace(encoding.value_or(text::TableEncoding::Utf8()));
            importer.SetRecoding(
                [&text](std::string& utf8, char32_t& lacking) {
                    std::string converted;
                    if (!text->FromUtf8(utf8, converted, lacking))
                        return false;
                    utf8 = std::move(converted);
                    return true;
                },
                text->Name());
        }
        importer.Take(m);
        return true;
    });
    ::close(fd);
    // Stopped by a refusal of the file's encoding: told by the importer.
    if (!read && (!reader.Error().empty() || !importer.Refused())) {
        if (reader.ErrorLine() == 0)
            Message(fileName + ": cannot read: " + reader.Error() + importer.NotWritten());
        else
            Message(Where(file, static_cast<std::size_t>(reader.ErrorLine())) + reader.Error() +
                    ": not an XLIFF file that can be read" + importer.NotWritten());
        return ExitFailed;
    }
    return importer.Finish();
}

} // namespace resmerge
