# Holds every #include of every layer to the arrows of src/CMakeLists.txt, both ways: a layer
# includes its own headers and those of the layers it USES, and a fenced package header (SQLite,
# SDL, ...) only where its layer lists it in HEADERS; and every layer it USES, every fenced header
# it lists, is one that some file of the layer includes. Fails naming each file and include that
# breaks them, and each declaration no include needs, with the edit that mends it.
#
#   cmake -DSOURCE_DIR=<repository> -DLAYERS=<build>/layers.cmake -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR LAYERS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckLayers.cmake needs -D${var}=...")
  endif()
endforeach()
include(${LAYERS})
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

# The layer whose folder holds `path` (relative to SOURCE_DIR), or "" for none.
function(owner_of path out)
  set(best "")
  set(best_length 0)
  foreach(layer IN LISTS PC_LAYERS)
    foreach(dir IN LISTS PC_LAYER_${layer}_DIRS)
      string(FIND "${path}" "${dir}/" at)
      string(LENGTH "${dir}" length)
      if(at EQUAL 0 AND length GREATER best_length)
        set(best ${layer})
        set(best_length ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Whether `from` reaches `to` along the declared USES (directly or through other layers).
function(reaches from to out)
  set(seen "")
  set(todo ${from})
  while(todo)
    list(POP_FRONT todo layer)
    if(layer IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${layer})
    list(APPEND todo ${PC_LAYER_${layer}_USES})
  endwhile()
  if(to IN_LIST seen)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Where a layer is declared, for the messages.
function(declared_in layer out)
  if(DEFINED PC_LAYER_${layer}_DECLARED_IN AND NOT PC_LAYER_${layer}_DECLARED_IN STREQUAL "")
    set(${out} "${PC_LAYER_${layer}_DECLARED_IN}" PARENT_SCOPE)
  else()
    set(${out} "src/CMakeLists.txt" PARENT_SCOPE)
  endif()
endfunction()

set(problems "")
set(scanned 0)
foreach(layer IN LISTS PC_LAYERS)
  set(allowed ${layer} ${PC_LAYER_${layer}_USES})
  list(JOIN allowed ", " allowed_text)
  declared_in(${layer} where)
  set(included_${layer} "")
  set(fenced_${layer} "")
  foreach(dir IN LISTS PC_LAYER_${layer}_DIRS)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
      ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.hpp ${SOURCE_DIR}/${dir}/*.cpp)
    foreach(file IN LISTS files)
      math(EXPR scanned "${scanned} + 1")
      get_filename_component(folder ${SOURCE_DIR}/${file} DIRECTORY)
      file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(line IN LISTS lines)
        if(NOT line MATCHES "include[ \t]*([<\"])([^>\"]+)[>\"]")
          continue()
        endif()
        set(quoted FALSE)
        if(CMAKE_MATCH_1 STREQUAL "\"")
          set(quoted TRUE)
        endif()
        set(header ${CMAKE_MATCH_2})
        if(quoted AND EXISTS ${folder}/${header})
          continue()  # beside the including file: its own layer
        endif()
        foreach(fence IN LISTS PC_FENCED_HEADERS)
          string(FIND "${header}" "${fence}" at)
          if(NOT at EQUAL 0)
            continue()
          endif()
          list(APPEND fenced_${layer} ${fence})
          if(NOT fence IN_LIST PC_LAYER_${layer}_HEADERS)
            string(APPEND problems
              "  ${file}: includes <${header}>, which only the layers listing '${fence}' may "
              "include: add '${fence}' to the HEADERS of layer ${layer} (${where}), or move the "
              "code to a layer that lists it\n")
          endif()
        endforeach()
        if(NOT quoted)
          continue()
        endif()
        owner_of(src/${header} owner)
        if(owner STREQUAL "")
          string(APPEND problems
            "  ${file}: includes \"${header}\", which lies in no layer of src/\n")
          continue()
        endif()
        list(APPEND included_${layer} ${owner})
        if(owner IN_LIST allowed)
          continue()
        endif()
        reaches(${owner} ${layer} circle)
        if(circle)
          string(APPEND problems
            "  ${file}: includes \"${header}\" (layer ${owner}); layer ${layer} may include only "
            "${allowed_text}, and ${owner} already leads to ${layer}: using it would make a "
            "circle, so move the code, or make the two folders one layer\n")
        else()
          string(APPEND problems
            "  ${file}: includes \"${header}\" (layer ${owner}); layer ${layer} may include only "
            "${allowed_text}: add ${owner} to the USES of layer ${layer} (${where})\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

# Each declaration some include needs: a use or a fenced header that no file includes is one the
# layer's library links for nothing, and one the map would show as an arrow that is not there.
foreach(layer IN LISTS PC_LAYERS)
  declared_in(${layer} where)
  foreach(use IN LISTS PC_LAYER_${layer}_USES)
    if(NOT use IN_LIST included_${layer})
      string(APPEND problems
        "  layer ${layer} declares it uses ${use}, but none of its files includes a header of "
        "${use}: remove ${use} from the USES of layer ${layer} (${where})\n")
    endif()
  endforeach()
  foreach(fence IN LISTS PC_LAYER_${layer}_HEADERS)
    if(NOT fence IN_LIST fenced_${layer})
      string(APPEND problems
        "  layer ${layer} lists the package header '${fence}', but none of its files includes "
        "it: remove '${fence}' from the HEADERS of layer ${layer} (${where})\n")
    endif()
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "no source file found under ${SOURCE_DIR} for any layer")
endif()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "The includes and the layers' declarations disagree (see src/CMakeLists.txt; "
    "then mend the layer table in docs/ARCHITECTURE.md to match):\n${problems}")
endif()
message(STATUS "${scanned} files follow the layer arrows, and every declared use is included")
