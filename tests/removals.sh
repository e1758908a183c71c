#!/usr/bin/env bash
# Every file removal of the program, the engines and the tools is a step of the platform's
# file layer (platform::RemoveFile), which the tests' fault hook can fail or end as a kill:
# no source (tests aside) removes a file by itself, through std::filesystem, the C library,
# POSIX or Qt, the platform layer's own code included: only the two steps that make the
# removals (platform::RemoveFile and RemoveEmptyFolder, each line marked "the hook's own
# removal" in platform/src/files.cpp) call the system. Lines are read without their
# comments; the algorithm std::remove(first, last, value) has commas, a file removal has one
# argument.
# Usage: removals.sh SOURCE_DIR
set -u
root=${1:?source folder}
cd "$root" || exit 2

find platform engines model gui tools sheets formats imaging meter \( -name '*.cpp' -o -name '*.h' \) \
  -not -path '*/tests/*' -not -name '*_test.cpp' -print0 | sort -z |
  xargs -0 perl -ne '
    BEGIN { $bad = 0 }
    if ($ARGV eq "platform/src/files.cpp" && m{// the hook.s own removal$}) {
      close ARGV if eof;
      next;
    }
    (my $code = $_) =~ s{//.*$}{};
    my $arg = qr/[^,()]*(?:\([^()]*\))?[^,()]*/;
    if ($code =~ /\b(?:fs|std::filesystem)::remove(?:_all)?\s*\(/
        || $code =~ /\bstd::remove\s*\($arg\)/
        || $code =~ /(?:^|[^\w.>])(?:::)?(?:unlink|unlinkat|rmdir|remove)\s*\($arg\)/
        || $code =~ /QFile::remove\s*\(|\.removeRecursively\s*\(/) {
      chomp;
      print "$ARGV:$.: $_: a file removal around the platform layer (use platform::RemoveFile)\n";
      $bad = 1;
    }
    close ARGV if eof;
    END { exit $bad }'
