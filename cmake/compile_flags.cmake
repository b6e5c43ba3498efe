# The flags that this project's own code is compiled and linked with for reasons of the whole
# project, one list per reason. Every build takes them from here: the MinGW trees, the host builds
# (the host binder, cmake/bookbind.cmake, and the fuzz targets, cmake/fuzz_targets.cmake) and the
# builder of older launchers (tests/tools/old_launchers), which gets them on its command line.
# Flags that one target chooses for itself, such as a deliverable's size flags, stay with it.

# Warnings are errors.
set(WARNING_OPTIONS -Wall -Wextra -Werror)

# The deliverables run without any C or C++ runtime. What their code is written for: no
# exceptions, no implicit builtins (the few memory helpers the compiler may still call live in
# each deliverable's runtime shim) and no guarded local statics. The host builds of that code
# keep to these as well.
set(CRT_FREE_LANGUAGE_OPTIONS -fno-exceptions -fno-builtin -fno-threadsafe-statics)
# And nothing that a runtime would have to supply: no RTTI, and no compiler-inserted stack
# protector, stack probes or unwind tables.
set(CRT_FREE_COMPILE_OPTIONS ${CRT_FREE_LANGUAGE_OPTIONS} -fno-rtti -fno-stack-protector
    -fno-asynchronous-unwind-tables -fno-unwind-tables -mno-stack-arg-probe)
# Linked without start files or libraries, stripped.
set(CRT_FREE_LINK_OPTIONS -nostdlib -nostartfiles -s)

# Windows 95 runs on a 386DX, Windows 98 and NT 4 on a 486: 32-bit code keeps to the 386's
# instructions. The compiler's own default, the Pentium Pro, brings CMOV, which faults on
# every processor before it.
set(I386_BASELINE_OPTIONS -march=i386)

function(crt_free_compile target)
    target_compile_options(${target} PRIVATE ${CRT_FREE_COMPILE_OPTIONS})
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_compile_options(${target} PRIVATE ${I386_BASELINE_OPTIONS})
    endif()
endfunction()

# crt_free_link(target entry_name argument_bytes): linked CRT-free, entering at entry_name (a
# __stdcall function on 32-bit Windows, where its symbol is decorated with the bytes of its
# arguments).
function(crt_free_link target entry_name argument_bytes)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(entry _${entry_name}@${argument_bytes})
    else()
        set(entry ${entry_name})
    endif()
    target_link_options(${target} PRIVATE ${CRT_FREE_LINK_OPTIONS} -Wl,-e,${entry})
endfunction()
