"""The baseline check against small assembled programs whose instructions are known.

Usage: check_cpu_baseline_test.py OBJDUMP ASSEMBLER
"""

import os
import subprocess
import sys
import tempfile
import unittest

import check_cpu_baseline

OBJDUMP = ASSEMBLER = None

# (name, assembly, baseline, the reasons the check must give, in order)
CASES = [
    ("plain 386 code", "push %ebp\nmov %esp,%ebp\nimul %ecx,%eax\nrep movsb\nfld1\nfcompp\n"
     "fnstsw %ax\nsahf\nnop\nxchg %ax,%ax\nud2\nleave\nret\n", "i386", []),
    ("conditional moves", "cmove %eax,%ebx\ncmovnbe (%ecx),%edx\nfcmovb %st(1),%st\n", "i386",
     ["cmove", "cmova", "fcmovb"]),
    ("Pentium Pro comparisons and padding", "fcomi %st(1),%st\nfucomip %st(1),%st\n"
     "nopl 0x0(%eax)\nnopw 0x0(%eax,%eax,1)\n", "i486", ["fcomi", "fucomip", "nopl", "nopw"]),
    ("Pentium", "cpuid\nrdtsc\ncmpxchg8b (%esi)\n", "i486", ["cpuid", "rdtsc", "cmpxchg8b"]),
    ("486 additions are fine on a 486", "bswap %eax\nlock xadd %eax,(%ecx)\n"
     "lock cmpxchg %edx,(%ecx)\nwbinvd\n", "i486", []),
    ("486 additions on a 386", "bswap %eax\nlock xadd %eax,(%ecx)\nlock cmpxchg %edx,(%ecx)\n"
     "invd\nwbinvd\n", "i386", ["bswap", "xadd", "cmpxchg", "invd", "wbinvd"]),
    ("vector registers", "movd %eax,%mm0\npaddd %xmm1,%xmm0\nvzeroupper\nemms\n", "i386",
     ["vector register", "vector register", "vector instruction", "emms"]),
]


def assemble(folder, source):
    asm = os.path.join(folder, "case.s")
    obj = os.path.join(folder, "case.o")
    with open(asm, "w") as f:
        f.write(".text\n" + source)
    subprocess.run([ASSEMBLER, "--32", "-o", obj, asm], check=True)
    return obj


class BaselineCheck(unittest.TestCase):
    def test_cases(self):
        for name, source, baseline, reasons in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                found = check_cpu_baseline.findings(OBJDUMP, baseline, assemble(folder, source))
                self.assertEqual([reason for _, _, reason in found], reasons)


if __name__ == "__main__":
    OBJDUMP, ASSEMBLER = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
