# SPDX-License-Identifier: MIT
"""Behaviour of the vqr-flat command-line tool on good and bad input.

usage: tool_test.py [EMULATOR...] VQR_FLAT
"""

import os
import re
import select
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv[1:]
# 1 + 2^-53, halfway between 1 and the next double.
MIDPOINT = "1.00000000000000011102230246251565404236316680908203125"


def run(*args, stdin=b""):
    return subprocess.run(TOOL + list(args), input=stdin, capture_output=True, timeout=60)


class Arguments(unittest.TestCase):
    def test_results(self):
        cases = [
            (["Pinv", "0.25", "10", "2"], "8"),
            (["Qinv", "0.25", "0", "8"], "6"),
            (["Pinv", "0.1", "3", "2"], "2.9"),
            (["Qinv", "0.9", "3", "2"], "2.9"),
            (["Pinv", "0.2", "0.1", "0.1"], "0.10000000000000002"),
            (["Pinv", "1", "3", "-0"], "-0"),
            (["Pinv", "0.5", "0", "1e300"], "5e+299"),
            (["Pinv", "-1", "0", "1"], "-1"),
            (["Qinv", "2", "0", "1"], "-1"),
            (["Pinv", "0x1p-3", "0", "8"], "1"),
            (["Pinv", "1", "0", "-INF"], "-inf"),
            (["Pinv", "1", "0", "1e400"], "inf"),
            (["Pinv", "nan", "0", "1"], "nan"),
            (["Pinv", " 0.5\t", "0", "10"], "5"),
            (["--hex", "Pinv", "0.5", "0", "10"], "0x1.4p+2"),
            (["Pinv", "0.1", "3", "2", "--hex"], "0x1.7333333333333p+1"),
            (["--hex", "Pinv", "1", "0", "4e-324"], "0x0.0000000000001p-1022"),
            (["Pinv", "1", "0", "1e5"], "100000"),
            (["Pinv", "1", "0", "1e21"], "1e+21"),
            (["Pinv", "1", "0", "-1.2345678901234568e20"], "-123456789012345683968"),
            (["Pinv", "1", "0", "0.000001"], "0.000001"),
            (["Pinv", "1", "0", "1.5e-7"], "1.5e-07"),
            (["--", "Pinv", "-1", "0", "1"], "-1"),
            (["P", "2.5", "0", "10"], "0.25"),
            (["P", "8", "10", "2"], "0.25"),
            (["P", "-inf", "0", "1"], "0"),
            (["Q", "0x1.fffffffffffffp-1", "0", "1"], "1.1102230246251565e-16"),
            (["Q", "1", "1", "1"], "0"),
            (["--hex", "P", "1", "0", "3"], "0x1.5555555555555p-2"),
            (["pdf", "0", "-1.7976931348623157e308", "1.7976931348623157e308"], "2.781342323134e-309"),
            (["pdf", "4", "0", "3"], "0"),
            (["pdf", "1", "1", "1"], "inf"),
            (["--hex", "logP", "0x1.fffffffffffffp-1", "0", "1"], "-0x1p-53"),
            (["logQ", "0", "0", "1"], "0"),
            (["logpdf", "4", "0", "3"], "-inf"),
            (["interval", "0.1", "0.7", "0", "1"], "0.6"),
            (["interval", "-inf", "inf", "3", "-1"], "1"),
            (["interval", "2", "1", "0", "3"], "0"),
            (["--hex", "loginterval", "0x1p-60", "1", "0", "1"], "-0x1p-60"),
            (["loginterval", "4", "5", "0", "3"], "-inf"),
            (["entropy", "-1.7976931348623157e308", "1.7976931348623157e308"], "710.475860073944"),
            (["mean", "1.5e308", "1.7e308"], "1.6e+308"),
            (["variance", "0", "6"], "3"),
            (["--hex", "sd", "0", "1"], "0x1.279a74590331cp-2"),
            # strtod's syntax, where a faster reader could differ from it
            (["Pinv", "+0.5", "0", "10"], "5"),
            (["Pinv", "-0X.8P1", "-3", "5"], "-11"),
            (["Pinv", "1", "0", "+INFINITY"], "inf"),
            (["Pinv", "1", "0", "2.4703282292062328e-324"], "5e-324"),
            (["Pinv", "1", "0", "2.4703282292062327e-324"], "0"),
            (["Pinv", "1", "0", "-0x1p-1075"], "-0"),
            (["Pinv", "1", "0", "1.7976931348623159e308"], "inf"),
            (["Pinv", "1", "0", "5."], "5"),
            (["--hex", "Pinv", "1", "0", "-0"], "-0x0p+0"),
            (["--hex", "Pinv", "1", "0", "1"], "0x1p+0"),
            (["--hex", "Pinv", "1", "0", "-0x1.fffffffffffffp1023"], "-0x1.fffffffffffffp+1023"),
        ]
        for args, want in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual((r.returncode, r.stdout.decode(), r.stderr), (0, want + "\n", b""))

    def test_nan_results(self):
        # Every NaN prints as "nan", whatever its sign and payload, which
        # the processor chooses when the arithmetic makes one.
        cases = [
            ["Pinv", "0.5", "-inf", "inf"],  # made by the arithmetic: negative on x86
            ["Pinv", "nan", "0", "1"],
            ["Pinv", "-nan", "0", "1"],
            ["Pinv", "1", "0", "-nan"],  # the bound itself, sign bit set
            ["--hex", "Pinv", "1", "0", "-nan"],
            ["--hex", "Pinv", "1", "0", "nan(0x123)"],
            ["pdf", "0", "0", "nan"],
        ]
        for args in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual((r.returncode, r.stdout.decode(), r.stderr), (0, "nan\n", b""))

    def test_bad_numbers(self):
        cases = [
            (["Pinv", "abc", "0", "1"], 'P: not a number: "abc"'),
            (["Qinv", "0.5", "1e", "1"], 'a: not a number: "1e"'),
            (["pdf", "one", "0", "1"], 'x: not a number: "one"'),
            (["Pinv", "0.5", "0", ""], 'b: not a number: ""'),
            (["Pinv", "0.5", "0", "1,5"], 'b: not a number: "1,5"'),
            (["Pinv", "0.5", "0", "\x1b[2J"], 'b: not a number: "\\x1b[2J"'),
            (["Pinv", "0.5", "0", "+-1"], 'b: not a number: "+-1"'),
            (["Pinv", "0.5", "0", "0x-1"], 'b: not a number: "0x-1"'),
            (["Pinv", "0.5", "0", "0xinf"], 'b: not a number: "0xinf"'),
            (["Pinv", "0.5", "0", "0x"], 'b: not a number: "0x"'),
            (["Pinv", "0.5", "0", "1 2"], 'b: not a number: "1 2"'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual((r.returncode, r.stdout), (1, b""))
                self.assertIn(message, r.stderr.decode())

    def test_usage_errors(self):
        cases = [
            [],
            ["Pinv", "0.5", "0"],
            ["Pinv", "0.5", "0", "1", "2"],
            ["pinv", "0.5", "0", "1"],
            ["cdf", "0.5", "0", "1"],
            ["--hexx", "Pinv", "0.5", "0", "1"],
            ["Pinv", "0.5", "-", "1"],
            ["--seed", "1", "Pinv", "0.5", "0", "1"],
            ["--print-seed", "mean", "0", "1"],
            ["--seed", "x", "P", "0.5", "0", "1"],
            ["sample", "2", "0", "1", "--seed"],
            ["sample", "2", "0"],
            ["mean", "1"],
            ["mean", "1", "2", "3"],
            ["interval", "0", "1", "2"],
            ["interval", "0", "1", "2", "3", "4"],
            ["loginterval", "-", "1", "0", "1"],
            ["--seed", "1", "interval", "0", "1", "0", "1"],
        ]
        for args in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual((r.returncode, r.stdout), (2, b""))
                self.assertIn("Usage: vqr-flat", r.stderr.decode())

    def test_sample(self):
        # SplitMix64 from seed 1, drawn as tests/sample_reference.py draws.
        r = run("--seed", "1", "sample", "3", "7", "-3")
        self.assertEqual((r.returncode, r.stdout), (0, b"2.665615751722809\n4.457817572627011\n6.710027535867963\n"))
        r = run("--hex", "--seed", "0x10", "sample", "1", "0", "1")
        self.assertEqual(r.stdout, b"0x1.77861b72e9de4p-2\n")
        # A point mass, NaN bounds, no draws; unseeded draws differ from run to run.
        self.assertEqual(run("sample", "2", "5", "5").stdout, b"5\n5\n")
        self.assertEqual(run("sample", "1", "inf", "0").stdout, b"nan\n")
        self.assertEqual(run("sample", "0", "0", "1").stdout, b"")
        unseeded = [run("sample", "4", "0", "1") for _ in range(2)]
        self.assertNotEqual(unseeded[0].stdout, unseeded[1].stdout)
        self.assertTrue(all(0 <= float(x) < 1 for x in unseeded[0].stdout.split()))
        self.assertEqual(unseeded[0].stderr, b"")

    def test_print_seed(self):
        # The seed goes to standard error as the option that repeats the draws.
        r = run("--print-seed", "sample", "4", "0", "1")
        self.assertEqual(r.returncode, 0, r.stderr)
        seed = re.fullmatch(rb"vqr-flat: (--seed 0x[0-9a-f]{16})\r?\n", r.stderr)
        self.assertIsNotNone(seed, r.stderr)
        again = run(*seed[1].decode().split(), "sample", "4", "0", "1")
        self.assertEqual((again.returncode, again.stdout, again.stderr), (0, r.stdout, b""))
        r = run("--seed", "1", "--print-seed", "sample", "1", "7", "-3")
        self.assertEqual((r.stdout, r.stderr.rstrip()), (b"2.665615751722809\n", b"vqr-flat: --seed 0x0000000000000001"))

    def test_bad_values_exit_1(self):
        # A value that cannot be read, the count and the seed as any number:
        # status 1 and the value quoted, without the usage.
        cases = [
            (["sample", "x", "0", "1"], 'N: not a count from 0 to 2^64 - 1: "x"'),
            (["sample", "-1", "0", "1"], 'N: not a count from 0 to 2^64 - 1: "-1"'),
            (["sample", "18446744073709551616", "0", "1"], "N: not a count"),
            (["sample", "2", "0", "y"], 'b: not a number: "y"'),
            (["--seed", "-1", "sample", "2", "0", "1"], '--seed: not a number from 0 to 2^64 - 1: "-1"'),
            (["--seed", "0x1" + "0" * 16, "sample", "2", "0", "1"], "--seed: not a number"),
            (["--seed", "", "sample", "2", "0", "1"], '--seed: not a number from 0 to 2^64 - 1: ""'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual((r.returncode, r.stdout), (1, b""))
                self.assertIn(message, r.stderr.decode())
                self.assertNotIn("Usage:", r.stderr.decode())

    def test_sample_stops_at_the_first_failed_write(self):
        # 2^64 - 1 draws: the tool must notice the first failed write, not go
        # on drawing into a dead output.
        args = ["--seed", "1", "sample", "18446744073709551615", "0", "1"]

        def dev_full():
            with open("/dev/full", "wb") as full:
                return subprocess.run(TOOL + args, stdout=full, stderr=subprocess.PIPE, timeout=60)

        def closed():
            return subprocess.run(["sh", "-c", 'exec "$@" >&-', "sh"] + TOOL + args, stderr=subprocess.PIPE, timeout=60)

        def reader_gone():
            # Python ignores SIGPIPE, and with restore_signals=False so does
            # the tool: each write fails with EPIPE instead of killing it.
            read, write = os.pipe()
            os.close(read)
            try:
                return subprocess.run(TOOL + args, stdout=write, stderr=subprocess.PIPE, timeout=60,
                                      restore_signals=False)
            finally:
                os.close(write)

        sinks = [closed, reader_gone] + ([dev_full] if os.path.exists("/dev/full") else [])
        for sink in sinks:
            with self.subTest(sink=sink.__name__):
                r = sink()
                self.assertEqual(r.returncode, 1)
                self.assertIn("cannot write standard output", r.stderr.decode())

    def test_help_and_version(self):
        r = run("--help")
        self.assertEqual(r.returncode, 0)
        self.assertIn("Usage: vqr-flat", r.stdout.decode())
        self.assertIn("--hex", r.stdout.decode())
        r = run("--version")
        self.assertEqual(r.returncode, 0)
        self.assertRegex(r.stdout.decode(), r"^vqr-flat \d+\.\d+\.\d+\n$")

    @unittest.skipUnless(os.path.exists("/dev/full"), "needs /dev/full")
    def test_write_error(self):
        with open("/dev/full", "wb") as full:
            r = subprocess.run(TOOL + ["Pinv", "0.5", "0", "1"], stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(r.returncode, 1)
        self.assertIn("cannot write standard output", r.stderr.decode())


class Streaming(unittest.TestCase):
    def test_lines(self):
        cases = [
            (b"0\n0.5\n1\n", "0\n5\n10\n"),
            (b"0.25", "2.5\n"),
            (b" 0.5 \r\n0x1p-1\t\n", "5\n5\n"),
            (b"", ""),
        ]
        for stdin, want in cases:
            with self.subTest(stdin=stdin):
                r = run("Pinv", "-", "0", "10", stdin=stdin)
                self.assertEqual((r.returncode, r.stdout.decode(), r.stderr), (0, want, b""))

    def test_cdf_lines(self):
        r = run("Q", "-", "10", "0", stdin=b"0\n2.5\n-1\nnan\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode(), "0\n0.25\n0\nnan\n")

    def test_many_lines_cross_buffer_boundaries(self):
        # P = i/1024 on [0, 1024] is exactly i, so every line can be checked.
        n = 200000
        stdin = "".join(f"{i / 1024!r}\n" for i in range(n)).encode()
        r = run("Pinv", "-", "0", "1024", stdin=stdin)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode(), "".join(f"{i}\n" for i in range(n)))

    def test_bad_lines_are_reported_and_read_past(self):
        # Each line that holds no number is reported with its number and
        # answered with nan, so that results stay line for line; the lines
        # after it are answered, and the status is 1 at the end.
        long_line = b"1" * 5000
        cases = [
            (b"0.5\nabc\n0.25\n", "5\nnan\n2.5\n", ['line 2: not a number: "abc"']),
            (b"0.5\n\n", "5\nnan\n", ['line 2: not a number: ""']),
            (b"\n1\n \nx\n0.1", "nan\n10\nnan\nnan\n1\n",
             ['line 1: not a number: ""', 'line 3: not a number: " "', 'line 4: not a number: "x"']),
            (b"0.5\x00junk\n0", "nan\n0\n", ['line 1: not a number: "0.5\\x00junk"']),
            (b"0.5\n0.5\n" + long_line + b"\n0.5", "5\n5\nnan\n5\n",
             ['line 3: number too long: "' + "1" * 60 + '"...']),
        ]
        for stdin, want, messages in cases:
            with self.subTest(stdin=stdin[:20]):
                r = run("Pinv", "-", "0", "10", stdin=stdin)
                self.assertEqual((r.returncode, r.stdout.decode()), (1, want))
                # (Windows ends the lines of standard error in \r\n.)
                self.assertEqual(re.findall(r"line \d+: [^\r\n]*", r.stderr.decode()), messages)

    def test_bad_lines_among_many(self):
        # Every seventh of 100000 lines bad: the results of the others stay
        # in their lines across the blocks the tool reads and computes.
        n = 100000
        lines = ["x" if i % 7 == 3 else repr(i / 1024) for i in range(n)]
        r = run("Pinv", "-", "0", "1024", stdin="".join(line + "\n" for line in lines).encode())
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout.decode().split("\n")[:-1], ["nan" if i % 7 == 3 else str(i) for i in range(n)])
        reported = [int(m) for m in re.findall(r"line (\d+): not a number", r.stderr.decode())]
        self.assertEqual(reported, [i + 1 for i in range(n) if i % 7 == 3])

    def test_line_as_argument(self):
        # A number up to 4096 characters long, blanks around it not counted:
        # those of 4096 lie just past a midpoint between two doubles, or on it.
        cases = [
            ("0.25", "0.25\n", None),
            (" " * 5000 + "0.5" + " \t\r" * 2000, "0.5\n", None),
            (MIDPOINT.ljust(4095, "0") + "1", "1.0000000000000002\n", None),
            (MIDPOINT.ljust(4096, "0"), "1\n", None),
            ("\t" + "0x1.00000000000008".ljust(4095, "0") + "1\t", "1.0000000000000002\n", None),
            ("1" * 4097, "", "number too long"),
            (" " * 5000 + "1" * 4097, "", "number too long"),
            ("1" + " " * 5000 + "2", "", "not a number"),
        ]
        for text, want, message in cases:
            with self.subTest(text=text[:20], length=len(text)):
                argument = run("Pinv", text, "0", "1")
                line = run("Pinv", "-", "0", "1", stdin=text.encode() + b"\n")
                for r, where, got in [(argument, "P: ", want), (line, "line 1: ", want or "nan\n")]:
                    self.assertEqual((r.returncode, r.stdout.decode()), (0 if message is None else 1, got))
                    if message is not None:
                        self.assertIn(where + message, r.stderr.decode())

    def test_blanks_beyond_the_buffer(self):
        # Lines longer than the tool's 64 KiB buffer, and than some systems'
        # command lines: from a file, which the tool reads in 65535-byte
        # pieces at first.
        pad = b" " * 100000
        just_past = MIDPOINT.ljust(4095, "0").encode() + b"1"
        cases = [
            (b"\t" * 100000 + b"0.25" + pad + b"\n" + pad + b"0.5\n", "2.5\n5\n", []),
            (pad + just_past + pad + b"\n", "10.000000000000002\n", []),
            (pad + b"1" * 4097 + b"\n" + pad + b"1\n", "nan\n10\n", ["line 1: number too long"]),
            (b"1" + b" " * 65534 + b"2\n0.5\n", "nan\n5\n", ["line 1: not a number"]),
            # Longer than the buffer: its rest is skipped, not read as more lines.
            (b"0.5\n" + b"1" * 200000 + b"\n0.25\n" + b"2" * 70000, "5\nnan\n2.5\nnan\n",
             ["line 2: number too long", "line 4: number too long"]),
        ]
        for stdin, want, messages in cases:
            with self.subTest(stdin=stdin[:20], length=len(stdin)), tempfile.TemporaryFile() as f:
                f.write(stdin)
                f.seek(0)
                r = subprocess.run(TOOL + ["Pinv", "-", "0", "10"], stdin=f, capture_output=True, timeout=60)
                self.assertEqual((r.returncode, r.stdout.decode()), (1 if messages else 0, want))
                self.assertEqual(re.findall(r"line \d+: [a-z ]+", r.stderr.decode()), messages)

    def test_answers_each_line_as_it_arrives(self):
        p = subprocess.Popen(TOOL + ["Qinv", "-", "0", "8"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            for line, want in [(b"0.25\n", b"6\n"), (b"x\n", b"nan\n"), (b"0.5\n", b"4\n")]:
                p.stdin.write(line)
                p.stdin.flush()
                ready, _, _ = select.select([p.stdout], [], [], 30)
                self.assertTrue(ready, "no answer while the input stays open")
                self.assertEqual(os.read(p.stdout.fileno(), 100), want)
        finally:
            p.stdin.close()
            p.wait(timeout=30)
            p.stdout.close()
        self.assertEqual(p.returncode, 1)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
