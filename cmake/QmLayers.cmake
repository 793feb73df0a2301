# Layering by include visibility.
#
# qm_public_headers(<target> <name> <dir>) makes the headers of <dir> reachable as
# "<name>/header.h" for <target> and for the targets that link it, and for no other: the
# include root is a folder of the build tree holding one link, <name> -> <dir>. A source that
# includes a header of a library it does not link (a layer reaching above itself) then fails
# to compile with "No such file or directory".
function(qm_public_headers target name dir)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${dir} ${root}/${name} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
