# rm_install_man_page(<roff file> COMPONENT <component>)
# Installs a section-1 manual page compressed as Debian wants it: gzip at its
# best compression, without the file's name or time inside (-n), so the same
# source gives the same bytes.
function(rm_install_man_page source)
    cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
    get_filename_component(name ${source} NAME)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND gzip -9n -c ${source} > ${compressed}
        DEPENDS ${source}
        COMMENT "Compressing the manual page ${name}")
    add_custom_target(man_${name} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${ARG_COMPONENT})
endfunction()

# rm_help2man_page(<program target> <include file> <output>)
# Makes a section-1 manual page at build time from the program's --help and
# --version with help2man, and the include file for what a terminal's help
# leaves out. The page carries the release's date, not the build's
# (SOURCE_DATE_EPOCH when the build sets it), so one source gives one page.
set(RM_RELEASE_EPOCH 1797336000) # 15 December 2026, the changelog's date
find_program(RM_HELP2MAN help2man)
function(rm_help2man_page target include output)
    if(NOT RM_HELP2MAN)
        message(FATAL_ERROR "The manual page of ${target} is made by help2man: "
                            "install the Debian package help2man.")
    endif()
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(epoch $ENV{SOURCE_DATE_EPOCH})
    else()
        set(epoch ${RM_RELEASE_EPOCH})
    endif()
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} LC_ALL=C.UTF-8
                ${RM_HELP2MAN} --no-info --section=1 --include=${include}
                --output=${output} $<TARGET_FILE:${target}>
        DEPENDS ${target} ${include}
        COMMENT "Making the manual page of ${target} with help2man")
endfunction()
