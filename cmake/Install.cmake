# Where `cmake --install` puts things. The program finds its own files
# relative to its executable (../share/lantoshut, ../libexec/lantoshut), so
# these three folders are fixed whatever GNUInstallDirs was told.
set(LANTOSHUT_INSTALL_BINDIR bin)
set(LANTOSHUT_INSTALL_DATADIR share/lantoshut)
set(LANTOSHUT_INSTALL_HELPERDIR libexec/lantoshut)

# lantoshut_gzip(INPUT OUTPUT): OUTPUT is INPUT compressed the way Debian
# wants documentation: best compression, no name or time stamp inside, so
# the same sources always give the same bytes.
function(lantoshut_gzip input output)
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" gzip ${input} ${output}
        DEPENDS ${input}
        VERBATIM)
endfunction()

# The package's own documentation: the copyright notice and the changelog.
set(docs ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${docs} @ONLY)
lantoshut_gzip(${docs} ${docs}.gz)
add_custom_target(lantoshut_docs ALL DEPENDS ${docs}.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${docs}.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/lantoshut)
unset(docs)
