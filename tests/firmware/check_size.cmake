# cmake -DFILE=path -DSIZE=n -P check_size.cmake: fails unless the file holds exactly n bytes.
file(SIZE "${FILE}" actual)
if(NOT actual EQUAL SIZE)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${FILE}: ${actual} bytes, expected ${SIZE}")
endif()
