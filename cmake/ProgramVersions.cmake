# The versions and desktop ids of the two programs, in one place for their code, the Desktop Entries, the
# metainfo and the package. Included by the main build and by the fuzz build, which compiles the same code.

# The version Vellumar shows ("Vellumar v4.0"); Natalog keeps a numbering of its own.
set(VELLUMAR_VERSION 4.0)
set(NATALOG_VERSION 2.0.0.0)
string(REGEX MATCH "^[0-9]+\\.[0-9]+" NATALOG_SHORT_VERSION "${NATALOG_VERSION}")
set(VELLUMAR_RELEASE_DATE 2026-12-16)
# Reverse-DNS names of the two programs: Desktop Entry file names, icon names and the AppStream id.
# They follow the io.github.<project> pattern only to be unique; no real domain stands behind them.
set(VELLUMAR_DESKTOP_ID io.github.vellumar.Vellumar)
set(NATALOG_DESKTOP_ID io.github.vellumar.Natalog)

# The header ProgramIdentity.h with the values above, for the programs' own code (target program_identity).
function(vellumar_add_program_identity)
    set(folder ${CMAKE_BINARY_DIR}/identity)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/ProgramIdentity.h.in ${folder}/ProgramIdentity.h
                   @ONLY)
    add_library(program_identity INTERFACE)
    target_include_directories(program_identity INTERFACE ${folder})
endfunction()
