# The default interface sounds are synthesised at build time (make_sounds.py)
# into the first destination's "Sounds" folder and copied to the others'.
# Appends every output file to the list variable outputsVar.
function(qm_generate_sounds destinations outputsVar)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(script "${CMAKE_SOURCE_DIR}/tools/soundgen/make_sounds.py")
    set(names
        crstl-alarm.wav crstl-keyboard-snd.wav crstl-wnd-minimize.wav crstl-wnd-maximize.wav
        crstl-wnd-restore.wav crstl-wnd-stick.wav crstl-wnd-hide.wav crstl-msg-info.wav
        crstl-msg-warning.wav crstl-msg-error.wav crstl-msg-question.wav crstl-app-start.wav
        crstl-select.wav crstl-hoover.wav)
    list(POP_FRONT destinations first)
    set(generated)
    foreach(name IN LISTS names)
        list(APPEND generated "${first}/Sounds/${name}")
    endforeach()
    add_custom_command(OUTPUT ${generated}
        COMMAND Python3::Interpreter "${script}" "${first}/Sounds"
        DEPENDS "${script}"
        COMMENT "Synthesising the interface sounds"
        VERBATIM)
    set(outputs ${${outputsVar}} ${generated})
    foreach(destination IN LISTS destinations)
        foreach(name IN LISTS names)
            set(output "${destination}/Sounds/${name}")
            add_custom_command(OUTPUT "${output}"
                COMMAND ${CMAKE_COMMAND} -E make_directory "${destination}/Sounds"
                COMMAND ${CMAKE_COMMAND} -E copy "${first}/Sounds/${name}" "${output}"
                DEPENDS "${first}/Sounds/${name}"
                VERBATIM)
            list(APPEND outputs "${output}")
        endforeach()
    endforeach()
    set(${outputsVar} ${outputs} PARENT_SCOPE)
endfunction()
