# cmake -DSRC=<file> -DDST=<file> -P CopyIfMissing.cmake: keeps a file the user already has.
if(NOT EXISTS "${DST}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
