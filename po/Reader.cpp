#include "po/Reader.h"

#include "po/Iconv.h"
#include "po/Strings.h"
#include "text/Utf8.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace po {

namespace {

using catalog::Message;
using catalog::State;

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

constexpr bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '[' || c == ']';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

long LineAt(std::string_view bytes, std::size_t offset) {
    return 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

// The last keyword an entry has seen.
enum class Phase { None, Context, Id, Str };

// One pass of the grammar over the file's lines. gettext's grammar is
// token by token, so a keyword's strings may start on the next line.
class Parser {
public:
    // With `recode`, each message's text is converted from the file's
    // charset once its escapes are read.
    Parser(std::string_view bytes, const Charset& charset, File& file, Problem& problem,
           const TakeMessage& take, Converter* recode = nullptr)
        : bytes_(bytes), charset_(charset), file_(file), problem_(problem), take_(take),
          recode_(recode) {}

    // Reads up to the end, or with `headerOnly` up to the end of the first
    // entry; false on a problem.
    bool Run(bool headerOnly) {
        headerOnly_ = headerOnly;
        std::size_t pos = 0;
        while (pos < bytes_.size() && !(headerOnly_ && entries_ > 0)) {
            const void* lf = std::memchr(bytes_.data() + pos, '\n', bytes_.size() - pos);
            const std::size_t end =
                lf == nullptr
                    ? bytes_.size()
                    : static_cast<std::size_t>(static_cast<const char*>(lf) - bytes_.data());
            ++line_;
            if (!Line(bytes_.substr(pos, end - pos)))
                return false;
            pos = end + 1;
        }
        if (headerOnly_ && entries_ > 0)
            return true;
        if (e_.phase != Phase::None || e_.tokens)
            if (!Finish())
                return false;
        if (entries_ == 0)
            return Fail(1, "no PO entry: the file is empty or holds comments only, and a table "
                           "of it would be empty");
        return true;
    }

    void TakeWithoutKeys(bool take) { withoutKeys_ = take; }

    // The header's text, once the first entry was one.
    const std::string* Header() const { return sawHeader_ ? &header_ : nullptr; }

private:
    struct Entry {
        Message m;
        Phase phase = Phase::None;
        bool tokens = false; // a keyword or string seen
        bool obsolete = false;
        bool hasContext = false;
        bool fuzzy = false;
        bool emptyMark = false;
        bool needString = false;
        bool plural = false; // read for a compendium, then passed over
        long keywordLine = 0;
        long idLine = 0;
        std::string* target = nullptr;
        std::string str;
        std::string ignored; // a plural entry's strings
        // #| lines: the previous msgid (and msgctxt, not kept)
        std::string* previousTarget = nullptr;
        std::string previousContext;
    };

    bool Fail(long line, std::string text) {
        problem_.line = line;
        problem_.text = std::move(text);
        return false;
    }

    bool Line(std::string_view line) {
        std::size_t at = 0;
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at == line.size())
            return true;
        if (line[at] != '#')
            return Tokens(line, at, false, false);
        const char kind = at + 1 < line.size() ? line[at + 1] : '\0';
        if (kind == '~') {
            at += 2;
            const bool previous = at < line.size() && line[at] == '|';
            return Tokens(line, at + (previous ? 1 : 0), true, previous);
        }
        // A comment after a msgstr starts the next entry.
        if (!EndBeforeComment())
            return false;
        if (kind == '|')
            return Tokens(line, at + 2, false, true);
        std::string_view text = line.substr(at + 2 > line.size() ? line.size() : at + 2);
        if (kind == ',') {
            while (!text.empty()) {
                const std::size_t comma = std::min(text.find(','), text.size());
                if (Trimmed(text.substr(0, comma)) == "fuzzy")
                    e_.fuzzy = true;
                text.remove_prefix(std::min(comma + 1, text.size()));
            }
        } else if (kind == '.') {
            text = Trimmed(text);
            if (text == EmptyOnPurpose) {
                e_.emptyMark = true;
            } else {
                if (!e_.m.comment.empty())
                    e_.m.comment += '\n';
                e_.m.comment.append(text);
            }
        } else if (kind != ':') {
            // A translator's comment: "#" and a blank (or nothing), by
            // gettext's reading of any other "#" line too.
            if (Trimmed(line.substr(at + 1)) == EmptyOnPurpose)
                e_.emptyMark = true;
        }
        return true;
    }

    bool EndBeforeComment() {
        if (e_.phase == Phase::Str)
            return Finish();
        if (e_.phase == Phase::None)
            return true;
        return Fail(line_, e_.phase == Phase::Id ? "missing msgstr: a comment follows msgid"
                                                 : "msgctxt without its msgid: a comment follows");
    }

    bool Tokens(std::string_view line, std::size_t at, bool obsolete, bool previous) {
        for (;;) {
            while (at < line.size() && IsBlank(line[at]))
                ++at;
            if (at == line.size())
                return true;
            const char c = line[at];
            if (c == '"') {
                if (!String(line, at, obsolete, previous))
                    return false;
                continue;
            }
            if (!IsWordChar(c))
                return Fail(line_, std::string("a syntax error: '") +
                                       (c >= 0x20 && c < 0x7F ? c : '?') +
                                       "' where a keyword or a string belongs");
            std::size_t end = at;
            while (end < line.size() && IsWordChar(line[end]))
                ++end;
            if (!Keyword(line.substr(at, end - at), obsolete, previous))
                return false;
            // The header read alone ends with its entry: the rest of the line
            // is in the charset the header names, not yet known. A CP932 key
            // ending in a letter whose second byte is a backslash read as
            // UTF-8 here and hid the header.
            if (headerOnly_ && entries_ > 0)
                return true;
            at = end;
        }
    }

    bool String(std::string_view line, std::size_t& at, bool obsolete, bool previous) {
        std::string* target = previous ? e_.previousTarget : e_.target;
        if (target == nullptr || (!previous && obsolete != e_.obsolete))
            return Fail(line_, "a string that follows no keyword");
        if (const char* error = ReadString(line, at, charset_, *target))
            return Fail(line_, std::string("a malformed string: ") + error);
        if (!previous)
            e_.needString = false;
        return true;
    }

    bool Keyword(std::string_view word, bool obsolete, bool previous) {
        if (word == "msgid_plural" || word.starts_with("msgstr[")) {
            // A compendium's entries are read by text, one pair each: an
            // entry of plural forms is no such pair and is passed over.
            if (!withoutKeys_)
                return Fail(line_, "plural forms (" + std::string(word) +
                                       ") are not taken: a table holds one value per key");
            if (previous) {
                e_.previousTarget = &e_.ignored;
                return true;
            }
            const bool str = word.starts_with("msgstr[");
            if ((str && e_.phase != Phase::Id && e_.phase != Phase::Str) ||
                (!str && e_.phase != Phase::Id))
                return Fail(line_, "a syntax error: " + std::string(word) + " out of place");
            e_.plural = true;
            e_.phase = str ? Phase::Str : Phase::Id;
            e_.target = &e_.ignored;
            e_.needString = true;
            e_.keywordLine = line_;
            return true;
        }
        if (previous) {
            if (e_.phase == Phase::Str && !Finish())
                return false;
            if (word == "msgctxt") {
                e_.previousContext.clear();
                e_.previousTarget = &e_.previousContext;
            } else if (word == "msgid") {
                e_.m.hasPrevious = true;
                e_.m.previousSource.clear();
                e_.previousTarget = &e_.m.previousSource;
            } else {
                return Fail(line_,
                            "an unknown keyword in a previous (#|) entry: " + std::string(word));
            }
            return true;
        }
        if (e_.needString)
            return Fail(e_.keywordLine, "a keyword without its string");
        const bool startsEntry = word == "msgctxt" || word == "msgid";
        if (startsEntry && e_.phase == Phase::Str && !Finish())
            return false;
        if (e_.tokens && obsolete != e_.obsolete)
            return Fail(line_, obsolete ? "an obsolete (#~) line inside a live entry"
                                        : "a live line inside an obsolete (#~) entry");
        if (!e_.tokens)
            e_.m.line = line_;
        e_.tokens = true;
        e_.obsolete = obsolete;
        if (word == "msgctxt") {
            if (e_.phase == Phase::Context)
                return Fail(line_, "a second msgctxt in one entry");
            if (e_.phase == Phase::Id)
                return Fail(e_.idLine, "missing msgstr");
            e_.hasContext = true;
            e_.phase = Phase::Context;
            e_.target = &e_.m.key;
        } else if (word == "msgid") {
            if (e_.phase == Phase::Id)
                return Fail(e_.idLine, "missing msgstr");
            e_.phase = Phase::Id;
            e_.idLine = line_;
            e_.target = &e_.m.source;
        } else if (word == "msgstr") {
            if (e_.phase == Phase::Str)
                return Fail(line_, "a second msgstr in one entry");
            if (e_.phase != Phase::Id)
                return Fail(line_, "msgstr without msgid");
            e_.phase = Phase::Str;
            e_.target = &e_.str;
        } else {
            return Fail(line_, "an unknown keyword: " + std::string(word));
        }
        e_.needString = true;
        e_.keywordLine = line_;
        return true;
    }

    bool Finish() {
        if (e_.needString)
            return Fail(e_.keywordLine, "a keyword without its string");
        if (e_.phase == Phase::Context)
            return Fail(e_.m.line, "msgctxt without its msgid");
        if (e_.phase == Phase::Id)
            return Fail(e_.idLine, "missing msgstr");
        if (e_.phase == Phase::None) {
            // "#|" lines and comments with no entry after them
            Reset();
            return true;
        }
        const bool first = entries_++ == 0;
        if (first && !e_.hasContext && e_.m.source.empty() && !e_.obsolete) {
            sawHeader_ = true;
            header_ = std::move(e_.str);
        } else if (!headerOnly_) {
            Message& m = e_.m;
            if (e_.obsolete) {
                m.state = State::Obsolete;
                // Never translated: its text is still the source's.
                m.translation = e_.emptyMark     ? std::string()
                                : e_.str.empty() ? m.source
                                                 : std::move(e_.str);
            } else if (e_.emptyMark && e_.str.empty()) {
                // Translated since it was marked, the translation counts.
                m.state = State::Translated;
                m.translation.clear();
            } else if (e_.str.empty()) {
                m.state = State::Untranslated;
            } else {
                m.state = e_.fuzzy ? State::Fuzzy : State::Translated;
                m.translation = std::move(e_.str);
            }
            if (e_.plural) {
                Reset();
                return true;
            }
            if (recode_ != nullptr && !Recode(m))
                return false;
            if (e_.hasContext || withoutKeys_)
                take_(m);
            else
                file_.withoutContext.push_back(m.line);
        }
        Reset();
        return true;
    }

    bool Recode(Message& m) {
        for (std::string* text :
             {&m.key, &m.source, &m.translation, &m.previousSource, &m.comment}) {
            std::size_t failedAt = 0;
            if (recode_->Convert(*text, recoded_, failedAt) != Converted::Done)
                return Fail(m.line, "bytes that are not " + file_.charset);
            text->swap(recoded_);
        }
        return true;
    }

    // Ready for the next entry. Field by field: the strings moved out are
    // empty, and building a whole new Entry costs more than clearing them.
    void Reset() {
        e_.m.key.clear();
        e_.m.source.clear();
        e_.m.previousSource.clear();
        e_.m.hasPrevious = false;
        e_.m.translation.clear();
        e_.m.state = State::Untranslated;
        e_.m.comment.clear();
        e_.m.line = 0;
        e_.phase = Phase::None;
        e_.tokens = e_.obsolete = e_.hasContext = e_.fuzzy = e_.emptyMark = e_.needString =
            e_.plural = false;
        e_.ignored.clear();
        e_.keywordLine = e_.idLine = 0;
        e_.target = e_.previousTarget = nullptr;
        e_.str.clear();
        e_.previousContext.clear();
    }

    std::string_view bytes_;
    Charset charset_; // a copy: the header is read in a Charset made for it
    File& file_;
    Problem& problem_;
    const TakeMessage& take_;
    Converter* recode_;
    std::string recoded_;
    bool headerOnly_ = false;
    bool withoutKeys_ = false;
    long line_ = 0;
    long entries_ = 0;
    Entry e_;
    bool sawHeader_ = false;
    std::string header_;
};

// The charset a header's Content-Type names; empty for none.
std::string CharsetOfHeader(const std::string& header) {
    const std::size_t at = header.find("charset=");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + 8;
    const std::size_t end = header.find_first_of(" \t;\n", from);
    return header.substr(from, end == std::string::npos ? end : end - from);
}

// The line of the first byte of `bytes` that is not `charset`, or 0.
long FirstInvalidLine(std::string_view bytes, const Charset& charset) {
    if (charset.IsUtf8()) {
        text::Utf8Scan scan;
        scan.Feed(bytes);
        scan.Finish();
        return static_cast<long>(scan.FaultLine());
    }
    const std::size_t at = charset.Codec().FirstInvalid(bytes);
    return at == std::string_view::npos ? 0 : LineAt(bytes, at);
}

} // namespace

bool HasNote(const catalog::Message& message, std::string_view note) {
    bool has = false;
    catalog::ForEachLine(message.comment, [&](std::string_view line) { has |= line == note; });
    return has;
}

bool Read(std::string_view bytes, File& file, Problem& problem, const TakeMessage& take,
          bool withoutKeys) {
    file = File();
    // The header is ASCII in every charset gettext takes: read it byte by
    // byte to learn the charset, then read the file in it.
    Charset charset = Charset::Utf8();
    {
        File header;
        Parser parser(bytes, Charset::Utf8(), header, problem, take);
        if (!parser.Run(true)) {
            // Not yet the whole story: a fault after the header's first line
            // could come of the charset. Read again below to know.
            problem = Problem();
        } else if (const std::string* text = parser.Header()) {
            file.charset = CharsetOfHeader(*text);
        }
    }
    std::optional<Converter> recode;
    if (!file.charset.empty()) {
        if (const std::optional<Charset> named = Charset::Named(file.charset)) {
            charset = *named;
        } else if (file.charset == "CHARSET") {
            problem = {1, "the header's charset is still the template's placeholder CHARSET: "
                          "name the charset the file is in"};
            return false;
        } else {
            // gettext reads a string's escapes on the file's bytes and
            // converts its text after: converted first, the backslash of
            // "\n" is a yen sign in SHIFT_JIS, and BIG5's or GB18030's
            // trail byte 0x5C reads as an escape. Charsets whose trail bytes
            // can be 0x5C are read by the lead bytes of the code page that
            // shares them; the others keep ASCII's bytes ASCII.
            recode.emplace(file.charset, "UTF-8");
            std::string none;
            std::size_t failedAt = 0;
            if (recode->Convert({}, none, failedAt) == Converted::UnknownCharset) {
                problem = {1, "the header names the charset " + file.charset +
                                  ", which this system's iconv does not know"};
                return false;
            }
            charset = Charset::LeadBytesOf(file.charset).value_or(Charset::Utf8());
            file.converted = true;
        }
    }
    file.textCharset = file.converted ? Charset::Utf8() : charset;
    if (!file.converted) {
        if (const long line = FirstInvalidLine(bytes, charset); line > 0) {
            problem = {line, "bytes that are not " + charset.GettextName() +
                                 (file.charset.empty() ? " (the file names no charset)" : "")};
            return false;
        }
    }
    Parser parser(bytes, charset, file, problem, take, recode ? &*recode : nullptr);
    parser.TakeWithoutKeys(withoutKeys);
    return parser.Run(false);
}

} // namespace po
