// The numeric reading of ValueA and ValueB against a reference written the simple way: drop
// the blanks, take the longest start of the form [+-]digits[.digits][(E|D)[+-]digits] (the
// letter in either case) and read it with the C library in the C locale.
#include <locale.h>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QString>

#include "fuzz/fuzz_check.h"
#include "store/lesson_record.h"

namespace {

double reference(const std::string& text) {
    std::string compact;
    for (char c : text) {
        if (c != ' ') compact += c;
    }
    std::size_t at = 0;
    if (at < compact.size() && (compact[at] == '+' || compact[at] == '-')) ++at;
    bool digits = false;
    while (at < compact.size() && compact[at] >= '0' && compact[at] <= '9') ++at, digits = true;
    if (at < compact.size() && compact[at] == '.') {
        ++at;
        while (at < compact.size() && compact[at] >= '0' && compact[at] <= '9') ++at, digits = true;
    }
    if (!digits) return 0.0;
    std::string number = compact.substr(0, at);
    if (at < compact.size() && std::string("EeDd").find(compact[at]) != std::string::npos) {
        std::size_t end = at + 1;
        if (end < compact.size() && (compact[end] == '+' || compact[end] == '-')) ++end;
        const std::size_t firstDigit = end;
        while (end < compact.size() && compact[end] >= '0' && compact[end] <= '9') ++end;
        if (end > firstDigit) number += 'e' + compact.substr(at + 1, end - at - 1);
    }
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(number.c_str(), nullptr, c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double read =
        stepview::store::leadingNumber(QString::fromLatin1(text.data(), qsizetype(size)));
    const double expected = reference(text);
    // Numbers too small for a normal double may read as 0.
    FUZZ_CHECK(read == expected || (std::fabs(expected) < 2.3e-308 && read == 0.0));
    FUZZ_CHECK(std::signbit(read) == std::signbit(expected) || read == 0.0);
    return 0;
}
