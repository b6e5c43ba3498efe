#include "thousandths.h"

namespace {

// The x87 unit's precision control: 64-bit mantissas. The C runtime's start-up code set it so
// (an i386 quotient is rounded to 64 bits, then to a double); Windows starts a process at 53.
// In 64 bits, the double times 1000 is exact.
class ExtendedPrecision {
  public:
    ExtendedPrecision() {
        __asm__ volatile("fnstcw %0" : "=m"(saved));
        const unsigned short extended = saved | 0x300;
        __asm__ volatile("fldcw %0" : : "m"(extended));
    }
    ~ExtendedPrecision() { __asm__ volatile("fldcw %0" : : "m"(saved)); }
    ExtendedPrecision(const ExtendedPrecision&) = delete;
    ExtendedPrecision& operator=(const ExtendedPrecision&) = delete;

  private:
    unsigned short saved;
};

} // namespace

Text Thousandths(DWORD numerator, DWORD denominator) {
    long long thousandths;
    {
        const ExtendedPrecision precision;
        volatile DWORD top = numerator, bottom = denominator;
        volatile double quotient = static_cast<double>(top) / bottom;
        volatile long double scaled = static_cast<long double>(quotient) * 1000;
        thousandths = static_cast<long long>(scaled);
        const long double rest = scaled - thousandths;
        if (rest > 0.5L || (rest == 0.5L && (thousandths & 1)))
            ++thousandths;
    }
    Text digits = Decimal(static_cast<unsigned long long>(thousandths));
    if (digits.size() < 4)
        digits = Text().Append(4 - digits.size(), '0') + digits;
    return Text(digits.c_str(), digits.size() - 3) + "." + (digits.c_str() + digits.size() - 3);
}
