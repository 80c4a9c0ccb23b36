# Sourced by the window scripts: unless the caller set LSAN_OPTIONS (ctest
# does, as tests/fltk/CMakeLists.txt says), it names lsan.supp beside this
# file. The sanitizers split their options at blanks, commas and colons and
# know no escapes, so the path goes inside the one quote it does not hold.
if [ -z "${LSAN_OPTIONS:-}" ]; then
  lsan_supp="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp"
  case $lsan_supp in
    *\"*\'* | *\'*\"*)
      echo "$lsan_supp: a path with both kinds of quote cannot be named in LSAN_OPTIONS" >&2
      exit 2
      ;;
    *\"*) export LSAN_OPTIONS="suppressions='$lsan_supp'" ;;
    *) export LSAN_OPTIONS="suppressions=\"$lsan_supp\"" ;;
  esac
fi
