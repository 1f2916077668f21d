#pragma once

#include "text/TableCodec.h"
#include "xliff/Format.h"

#include <optional>
#include <string>

// Writes a catalogue as one XLIFF file in UTF-8, a unit per message, so that
// Reader gives every message back with the table's very bytes.
namespace xliff {

struct Header {
    std::string original;       // the table's name, as the file's "original"
    std::string sourceLanguage; // a language tag (en, pt-BR); "und" when unknown
    std::string targetLanguage; // empty: none given
};

// A language tag as XML and XLIFF take it: "pt_BR" becomes "pt-BR"; empty
// when `name` cannot be one.
std::string LanguageTag(std::string_view name);

class Writer {
public:
    Writer(Version version, text::TableCodec text) : version_(version), text_(text) {}

    enum class Field { Key, Source, PreviousSource, Translation };
    struct Refusal {
        Field field;
        std::string reason; // "holds bytes that are not Windows-1251"
    };
    // Why a message cannot be written so that it reads back the same; nullopt
    // when it can. Checked before anything is written.
    std::optional<Refusal> Refuse(const Message& message) const;

    // A translation memory's suggestion for a unit, which 1.2 carries as an
    // <alt-trans>, where translation tools show it beside the unit.
    struct Candidate {
        std::string_view source, translation;
        int quality = 0; // 0 to 100
        std::string_view origin;
    };

    void Begin(std::string& out, const Header& header) const;
    // One message that Refuse takes; `id`: the unit's id, which in 2.0 may
    // differ from the key (see UnitId). A `candidate` is written in 1.2 only.
    void Append(std::string& out, const Message& message, std::string_view id,
                const Candidate* candidate = nullptr) const;
    void End(std::string& out) const;

    // Whether `key` can be a 2.0 unit's id as it is (an NMTOKEN); 1.2 takes
    // any text.
    bool KeyIsId(std::string_view key) const;

private:
    // Where a text is written: a source or target (2.0 carries any
    // character there), a note, an attribute's value.
    enum class Place { Segment, Note, Attribute };
    void AppendEscaped(std::string& out, std::string_view bytes, Place place) const;
    void AppendAttribute(std::string& out, std::string_view name, std::string_view bytes) const;
    void AppendNote(std::string& out, std::string_view text, std::string_view category) const;

    Version version_;
    text::TableCodec text_;
};

} // namespace xliff
