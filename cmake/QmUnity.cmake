# Unity builds of the libraries and the tools: the sources of a target are compiled in batches,
# each batch one file that includes them, since each source used to parse the same headers and
# instantiate the same templates again. qm_unity_all() (called at the end of the top
# CMakeLists.txt, before the precompiled headers are given out) batches every library and
# program of the folders it is given; the test programs compile one file each of their own
# (tests/CMakeLists.txt), and the fuzz targets and the benchmarks stay as they are.
#
# A batch never mixes two targets: a source still sees only the headers of the libraries its
# own target links (cmake/QmLayers.cmake). Names in an anonymous namespace or declared static
# are shared by the sources of a batch, so each source keeps its helpers' names to itself.
#
# The file of a batch names its sources relative to itself (CMake's own unity files name them
# by absolute path), so that every checkout compiles the same text and the compiler cache
# finds a library built in another folder.
#
# A source is left out of the batches, and compiled alone as before, when it carries
# definitions, options or include folders of its own (they would reach the whole batch) or
# when it is marked SKIP_UNITY_BUILD_INCLUSION (with a comment why, beside the mark).
# QM_UNITY=OFF compiles each source alone.
option(QM_UNITY "Compile the sources of the libraries and tools in batches" ON)
# Sources per batch. Cold, batches of 16 cost a fifth fewer job-minutes than batches of 8 and
# still leave plenty of jobs for two cores: the longest batch (some 15 s) is shorter than the
# longest tool source. A batch of every source of a library would leave a core idle at the end.
set(QM_UNITY_BATCH_SIZE 16 CACHE STRING "Most sources in one batch of a unity build")

function(qm_unity_target target)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  set(unity_dir ${binary_dir}/unity)
  set(batched)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    set(own)
    foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_DEFINITIONS
        COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${source} DIRECTORY ${source_dir} ${property})
      if(value)
        set(own ON)
      endif()
    endforeach()
    if(NOT own)
      list(APPEND batched ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  # As many batches as the size asks for, the sources shared out evenly between them in the
  # order they are listed (neighbours in a list use the same headers).
  math(EXPR batches "(${count} + ${QM_UNITY_BATCH_SIZE} - 1) / ${QM_UNITY_BATCH_SIZE}")
  set(index 0)
  set(files)
  foreach(batch RANGE 1 ${batches})
    math(EXPR end "${count} * ${batch} / ${batches}")
    set(text "// Sources of ${target}, compiled as one.\n")
    while(index LESS end)
      list(GET batched ${index} source)
      file(RELATIVE_PATH relative ${unity_dir} ${source})
      string(APPEND text "#include \"${relative}\"\n")
      math(EXPR index "${index} + 1")
    endwhile()
    # Written only when it changes, so that a new run of CMake does not rebuild the target.
    file(CONFIGURE OUTPUT ${unity_dir}/${target}_${batch}.cpp CONTENT "${text}")
    list(APPEND files ${unity_dir}/${target}_${batch}.cpp)
  endforeach()
  # The batched sources stay in the target for editors and for the dependency scan, but only
  # the files that include them are compiled.
  set_source_files_properties(${batched} DIRECTORY ${source_dir} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${files})
endfunction()

# qm_unity_all(<folders...>): batches the targets of the folders and of the folders below them.
function(qm_unity_all)
  if(NOT QM_UNITY)
    return()
  endif()
  foreach(dir IN LISTS ARGN)
    qm_targets_below(${dir} targets)
    foreach(target IN LISTS targets)
      qm_unity_target(${target})
    endforeach()
  endforeach()
endfunction()
