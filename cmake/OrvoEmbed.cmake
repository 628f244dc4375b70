# orvo_embed_resources(TARGET <exe> KIND <png|svg|string> SCALE <percent> FILES <files...>)
# Links the files into an executable as raw-data resources and adds one row per file to the
# program's embedded resource table. The resource name is IDR___<stem>_nx<scale>_n<extension>.
# Add to executables only: a static library would drop the unreferenced registrations.
include_guard(GLOBAL)

set(_orvo_embed_script ${CMAKE_CURRENT_LIST_DIR}/embed_resources.cmake)

function(orvo_embed_resources)
  cmake_parse_arguments(A "" "TARGET;KIND;SCALE" "FILES" ${ARGN})
  string(MAKE_C_IDENTIFIER "${A_TARGET}_${A_KIND}_${A_SCALE}" id)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${id}.cpp)
  set(files "")
  foreach(f IN LISTS A_FILES)
    get_filename_component(f "${f}" ABSOLUTE)
    list(APPEND files "${f}")
  endforeach()
  string(REPLACE ";" "|" packed "${files}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DID=${id} -DKIND=${A_KIND} -DSCALE=${A_SCALE}
            -DFILES=${packed} -P ${_orvo_embed_script}
    DEPENDS ${files} ${_orvo_embed_script}
    COMMENT "Embedding ${A_KIND} resources at scale ${A_SCALE} into ${A_TARGET}"
    VERBATIM)
  target_sources(${A_TARGET} PRIVATE ${out})
endfunction()
