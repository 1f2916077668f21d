# The hardening Debian builds its packages with: stack protector, fortified
# libc calls, position-independent executables, read-only relocations bound at
# start. Not with the sanitizers or fuzzers, whose run-time libraries clash
# with fortified calls, and _FORTIFY_SOURCE only where the compiler
# optimises: without optimisation it does nothing but warn.
if(RM_SANITIZE OR RM_FUZZ OR NOT RM_HARDENING)
    return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro,-z,now)
