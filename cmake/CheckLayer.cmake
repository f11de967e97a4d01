# Fails when a file of a layer includes a project header the layer may not use.
# -DLAYER=name -DFILES="a;b" the layer's files, -DALLOWED="platform/;x.h" the headers it may include
# (an entry ending in "/" allows a whole folder), -DDENIED="y.h" headers of an allowed folder that sit
# above the layer, -DSTAMP=file.
foreach(file ${FILES})
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    set(allowed FALSE)
    foreach(entry ${ALLOWED})
      if(entry MATCHES "/$")
        string(FIND "${header}" "${entry}" at)
        if(at EQUAL 0)
          set(allowed TRUE)
        endif()
      elseif(header STREQUAL entry)
        set(allowed TRUE)
      endif()
    endforeach()
    list(FIND DENIED "${header}" denied)
    if(NOT allowed OR NOT denied EQUAL -1)
      message(FATAL_ERROR "${file} includes \"${header}\", which the ${LAYER} layer may not use (it may "
                          "include: ${ALLOWED}; not: ${DENIED})")
    endif()
  endforeach()
endforeach()
file(TOUCH "${STAMP}")
