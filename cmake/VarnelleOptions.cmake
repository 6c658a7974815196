# One interface target carries the compiler settings every target of the project shares.
add_library(varnelle_options INTERFACE)
target_compile_features(varnelle_options INTERFACE cxx_std_20)
target_compile_options(varnelle_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast)
target_compile_definitions(varnelle_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS
    QT_NO_FOREACH
    QT_NO_JAVA_STYLE_ITERATORS
    QT_NO_CAST_FROM_BYTEARRAY)
if(VARNELLE_SANITIZE)
    target_compile_options(varnelle_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(varnelle_options INTERFACE -fsanitize=address,undefined)
endif()

# The LLVM linker where it is installed: the tests are some seventy executables, each linked with
# the whole program.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VARNELLE_HAVE_LLD)
if(VARNELLE_HAVE_LLD)
    target_link_options(varnelle_options INTERFACE -fuse-ld=lld)
endif()
