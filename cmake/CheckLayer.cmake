# Fails when a file of a layer includes a project header the layer may not use.
# -DFILES="a;b" the layer's files, -DALLOWED="x.h;y.h" project headers it may include, -DSTAMP=file.
foreach(file ${FILES})
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    list(FIND ALLOWED "${header}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${file} includes \"${header}\": the board's rules and the level catalogue use only "
                          "their own headers and the platform's math, random and log")
    endif()
  endforeach()
endforeach()
file(TOUCH "${STAMP}")
