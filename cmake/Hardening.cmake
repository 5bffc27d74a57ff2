# Release builds get the hardening that Debian's own packages get (dpkg-buildflags): a
# position-independent executable, stack protection, checked string and memory calls, and
# relocations made read-only at start-up. Flags the compiler or target lacks are left out.
include(CheckCXXCompilerFlag)

set(loopfinder_hardening_compile -fPIE -fstack-protector-strong
    # Whatever the compiler predefines, the level is 2, as Debian builds it.
    -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "LOOPFINDER_HAS${flag}" result)
    check_cxx_compiler_flag(${flag} ${result})
    if(${result})
        list(APPEND loopfinder_hardening_compile ${flag})
    endif()
endforeach()

add_compile_options("$<$<CONFIG:Release>:${loopfinder_hardening_compile}>")
add_link_options("$<$<CONFIG:Release>:-pie;LINKER:-z,relro;LINKER:-z,now>")
