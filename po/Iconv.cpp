#include "po/Iconv.h"

#include <cerrno>
#include <iconv.h>

namespace po {

namespace {

class Converter {
public:
    Converter(const std::string& from, const std::string& to)
        : cd_(::iconv_open(to.c_str(), from.c_str())) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (Open())
            ::iconv_close(cd_);
    }
    bool Open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

bool Known(const std::string& name) {
    return Converter(name, "UTF-8").Open();
}

Converted Convert(std::string_view bytes, const std::string& from, const std::string& to,
                  std::string& out, std::size_t& failedAt) {
    Converter converter(from, to);
    if (!converter.Open())
        return Converted::UnknownCharset;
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
    while (::iconv(converter.Get(), &in, &inLeft, &to_, &outLeft) == static_cast<std::size_t>(-1)) {
        if (errno != E2BIG) {
            failedAt = static_cast<std::size_t>(in - bytes.data());
            return Converted::Unconvertible;
        }
        grow();
    }
    // A stateful charset ends in its initial shift state.
    while (::iconv(converter.Get(), nullptr, nullptr, &to_, &outLeft) ==
           static_cast<std::size_t>(-1)) {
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

} // namespace po
