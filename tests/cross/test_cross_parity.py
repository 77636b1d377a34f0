"""A cross build (aarch64, where plain char is unsigned; s390x, which is
big-endian), run under qemu through its wrapper ($TALLYVANE), against the
build machine's x86-64 program ($TALLYVANE_LINUX): the same runs as the
Windows build's must give the same table, output, error and exit code. The
rest of the suite runs against the cross build as it is."""

import unittest

from same_runs import SameAsTheLinuxBuild  # noqa: F401

if __name__ == "__main__":
    unittest.main()
