# starcz_old_glibc(target): the released Linux program needs no glibc newer
# than 2.28 (src/compat/old_glibc.cpp). The older versions of the thread and
# loader calls live in libpthread and libdl there, which the program then names.
set(STARCZ_OLD_GLIBC_WRAPPED __libc_start_main pthread_create pthread_detach pthread_join pthread_once
    pthread_key_create __pthread_key_create pthread_key_delete pthread_getspecific pthread_setspecific
    pthread_sigmask pthread_mutex_trylock dlopen dlsym)

# starcz_old_glibc(target [MATH]): MATH for a program that calls log and pow
# (the window); without it the program names no libm, which costs memory.
function(starcz_old_glibc target)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64"
     OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR STARCZ_SANITIZE)
    return()
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/compat/old_glibc.cpp)
  set(wrapped ${STARCZ_OLD_GLIBC_WRAPPED})
  if("MATH" IN_LIST ARGN)
    list(APPEND wrapped log pow)
    target_compile_definitions(${target} PRIVATE STARCZ_OLD_GLIBC_MATH)
  endif()
  foreach(symbol ${wrapped})
    target_link_options(${target} PRIVATE -Wl,--wrap=${symbol})
  endforeach()
  target_link_libraries(${target} PRIVATE -Wl,--push-state,--no-as-needed -l:libpthread.so.0 -l:libdl.so.2 -Wl,--pop-state)
endfunction()
