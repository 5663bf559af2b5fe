# Debian's hardening flags for the programs we ship: a strong stack protector, fortified libc
# calls, stack clash and control-flow protection, position-independent executables, and
# relocations made read-only and bound at start-up. Where dpkg-buildflags exists we take exactly what the
# distribution asks of its packages; elsewhere the same flags, as far as the compiler takes them.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

find_program(DPKG_BUILDFLAGS dpkg-buildflags)

# One kind of flag (CPPFLAGS, CXXFLAGS, LDFLAGS) from dpkg-buildflags with every hardening
# feature on. The build type, not Debian's defaults, says how far to optimise and whether to
# keep debugging information, so -g and -O2 are left out.
function(dpkg_build_flags kind result)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${result} ${flags} PARENT_SCOPE)
endfunction()

# Adds to compiler_flags each flag it does not hold yet, where the compiler takes it.
macro(add_compiler_flags_taken)
    foreach(flag IN ITEMS ${ARGN})
        string(MAKE_C_IDENTIFIER "compiler_takes${flag}" takes)
        if(NOT compiler_flags MATCHES "${flag}")
            check_cxx_compiler_flag(${flag} ${takes})
            if(${takes})
                list(APPEND compiler_flags ${flag})
            endif()
        endif()
    endforeach()
endmacro()

if(DPKG_BUILDFLAGS)
    dpkg_build_flags(CPPFLAGS preprocessor_flags)
    dpkg_build_flags(CXXFLAGS compiler_flags)
    dpkg_build_flags(LDFLAGS linker_flags)
    list(APPEND compiler_flags ${preprocessor_flags})
else()
    add_compiler_flags_taken(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
    foreach(flag IN ITEMS -Wl,-z,relro -Wl,-z,now)
        string(MAKE_C_IDENTIFIER "linker_takes${flag}" takes)
        check_linker_flag(CXX ${flag} ${takes})
        if(${takes})
            list(APPEND linker_flags ${flag})
        endif()
    endforeach()
endif()
# dpkg-buildflags before 1.22 (Debian 12) leaves out stack clash protection, and control-flow
# protection, which x86 compilers take and others do not know.
add_compiler_flags_taken(-fstack-clash-protection -fcf-protection)

add_compile_options(${compiler_flags})
add_link_options(${linker_flags})
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Hardening: ${compiler_flags} ${linker_flags}")
