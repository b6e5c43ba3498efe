"""Checks that 32-bit Windows programs use only the instructions of their processor baseline.

Usage: check_cpu_baseline.py OBJDUMP i386|i486|pentium FILE... [--report]
Disassembles every executable section and prints each instruction newer than the
baseline, with its address. Exits with 1 when there is one, unless --report is
given (then it only counts them, for programs that may keep their compiler's target).
"""

import collections
import re
import subprocess
import sys

# Mnemonics (objdump's AT&T spelling, without operand-size suffixes where that
# matters) by the first processor that has them.
I486 = {"bswap", "xadd", "xaddb", "xaddw", "xaddl", "cmpxchg", "cmpxchgb", "cmpxchgw",
        "cmpxchgl", "invd", "wbinvd", "invlpg"}
PENTIUM = {"cmpxchg8b", "rdtsc", "rdmsr", "wrmsr", "cpuid", "rsm"}
# The Pentium Pro's additions; the two-to-nine-byte NOP (0F 1F) is one of them,
# which an assembler may use as padding. UD2 is left out: it is there to fault,
# and its opcode faults on older processors too.
PENTIUM_PRO = {"fcomi", "fcomip", "fucomi", "fucomip", "rdpmc", "sysenter", "sysexit", "nopw",
               "nopl", "endbr32", "fxsave", "fxrstor"}
PENTIUM_PRO_PREFIXES = ("cmov", "fcmov")
# Later still, whatever their registers.
LATER = {"emms", "femms", "sfence", "lfence", "mfence", "clflush", "movnti", "prefetchnta",
         "prefetcht0", "prefetcht1", "prefetcht2", "prefetchw", "ldmxcsr", "stmxcsr",
         "fisttp", "fisttps", "fisttpl", "fisttpll", "popcnt", "lzcnt", "tzcnt", "movbe",
         "crc32", "rdrand", "rdseed", "xgetbv", "xsave", "xrstor", "syscall", "sysret"}
VECTOR_REGISTER = re.compile(r"%(mm[0-7]|[xyz]mm\d+|k[0-7])\b")

NEWER_THAN = {
    "pentium": PENTIUM_PRO | LATER,
    "i486": PENTIUM | PENTIUM_PRO | LATER,
    "i386": I486 | PENTIUM | PENTIUM_PRO | LATER,
}

LINE = re.compile(r"^\s*([0-9a-f]+):\s+(.*)$")


def too_new(baseline, instruction):
    """The reason an instruction (mnemonic and operands) is newer than the baseline, or None."""
    words = instruction.split()
    while words and words[0] in ("lock", "rep", "repz", "repnz", "repe", "repne", "data16",
                                 "addr16", "cs", "ds", "es", "fs", "gs", "ss", "notrack"):
        words = words[1:]
    if not words:
        return None
    mnemonic = words[0]
    if mnemonic in NEWER_THAN[baseline]:
        return mnemonic
    if mnemonic.startswith(PENTIUM_PRO_PREFIXES):
        return mnemonic
    if VECTOR_REGISTER.search(instruction):
        return "vector register"
    if mnemonic.startswith("v") and mnemonic not in ("verr", "verw"):
        return "vector instruction"
    return None


def findings(objdump, baseline, path):
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-M", "att", path],
                             capture_output=True, text=True, check=True).stdout
    found = []
    for line in listing.splitlines():
        match = LINE.match(line)
        if not match or match.group(2).startswith("(bad)"):
            continue
        reason = too_new(baseline, match.group(2))
        if reason:
            found.append((match.group(1), match.group(2).strip(), reason))
    return found


def main(argv):
    report = "--report" in argv
    argv = [a for a in argv if a != "--report"]
    if len(argv) < 4 or argv[2] not in NEWER_THAN:
        print(__doc__, file=sys.stderr)
        return 2
    objdump, baseline, paths = argv[1], argv[2], argv[3:]
    failed = False
    for path in paths:
        found = findings(objdump, baseline, path)
        counts = collections.Counter(reason for _, _, reason in found)
        if not found:
            print(f"{path}: only {baseline} instructions")
            continue
        summary = ", ".join(f"{name} x{count}" for name, count in sorted(counts.items()))
        print(f"{path}: {len(found)} instructions newer than the {baseline}: {summary}")
        if not report:
            failed = True
            for address, text, _ in found[:40]:
                print(f"  {address}: {text}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
