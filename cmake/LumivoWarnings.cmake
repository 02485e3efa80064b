# Warnings for the project's own targets; third-party headers come in as SYSTEM.
function(lumivo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
                                             -Wnon-virtual-dtor -Wno-unknown-pragmas)
endfunction()
