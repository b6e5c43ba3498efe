# The deliverables run without any C or C++ runtime: no exceptions, no RTTI, no
# compiler-inserted stack probes or unwind tables, and no implicit builtins
# (the few memory helpers the compiler may still call live in each
# deliverable's runtime shim).
set(CRT_FREE_COMPILE_OPTIONS
    -fno-exceptions -fno-rtti -fno-builtin -fno-stack-protector -fno-threadsafe-statics
    -fno-asynchronous-unwind-tables -fno-unwind-tables -mno-stack-arg-probe)

# Windows 95 runs on a 386DX, Windows 98 and NT 4 on a 486: 32-bit code keeps to the 386's
# instructions. The compiler's own default, the Pentium Pro, brings CMOV, which faults on
# every processor before it.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(APPEND CRT_FREE_COMPILE_OPTIONS -march=i386)
endif()

function(crt_free_compile target)
    target_compile_options(${target} PRIVATE ${CRT_FREE_COMPILE_OPTIONS})
endfunction()

# crt_free_link(target entry_name argument_bytes): link without start files or
# libraries, entering at entry_name (a __stdcall function on 32-bit Windows,
# where its symbol is decorated with the bytes of its arguments), stripped.
function(crt_free_link target entry_name argument_bytes)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(entry _${entry_name}@${argument_bytes})
    else()
        set(entry ${entry_name})
    endif()
    target_link_options(${target} PRIVATE -nostdlib -nostartfiles -s -Wl,-e,${entry})
endfunction()
