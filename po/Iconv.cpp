#include "po/Iconv.h"

#include <cerrno>
#include <iconv.h>

namespace po {

namespace {

const iconv_t NotOpen = reinterpret_cast<iconv_t>(-1);

} // namespace

Converter::Converter(const std::string& from, const std::string& to)
    : cd_(::iconv_open(to.c_str(), from.c_str())) {}

Converter::~Converter() {
    if (cd_ != NotOpen)
        ::iconv_close(cd_);
}

Converted Converter::Convert(std::string_view bytes, std::string& out, std::size_t& failedAt) {
    if (cd_ == NotOpen)
        return Converted::UnknownCharset;
    // From the initial shift state, whatever the text before ended in.
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    // UTF-8 takes at most four bytes where a legacy charset takes one.
    out.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data()); // iconv's signature; it reads only
    std::size_t inLeft = bytes.size();
    char* to_ = out.data();
    std::size_t outLeft = out.size();
    const auto grow = [&] {
        const std::size_t used = static_cast<std::size_t>(to_ - out.data());
        out.resize(out.size() * 2);
        to_ = out.data() + used;
        outLeft = out.size() - used;
    };
    while (::iconv(cd_, &in, &inLeft, &to_, &outLeft) == static_cast<std::size_t>(-1)) {
        if (errno != E2BIG) {
            failedAt = static_cast<std::size_t>(in - bytes.data());
            return Converted::Unconvertible;
        }
        grow();
    }
    // A stateful charset ends in its initial shift state.
    while (::iconv(cd_, nullptr, nullptr, &to_, &outLeft) == static_cast<std::size_t>(-1)) {
        if (errno != E2BIG) {
            failedAt = bytes.size();
            return Converted::Unconvertible;
        }
        grow();
    }
    if (inLeft > 0)
        return Converted::Unconvertible;
    out.resize(static_cast<std::size_t>(to_ - out.data()));
    return Converted::Done;
}

Converted Convert(std::string_view bytes, const std::string& from, const std::string& to,
                  std::string& out, std::size_t& failedAt) {
    return Converter(from, to).Convert(bytes, out, failedAt);
}

} // namespace po
