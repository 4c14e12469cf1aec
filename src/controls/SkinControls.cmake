# The painted controls of the main window. Included by src/controls/CMakeLists.txt; the guard
# lets other folders include it too without adding the sources twice.
get_property(skin_controls_added GLOBAL PROPERTY COPPICE_SKIN_CONTROLS_ADDED)
if(NOT skin_controls_added)
    set_property(GLOBAL PROPERTY COPPICE_SKIN_CONTROLS_ADDED TRUE)
    set(dir ${CMAKE_CURRENT_LIST_DIR})
    target_sources(coppice_gui PRIVATE
        ${dir}/KeyboardRepeat.cpp ${dir}/KeyboardRepeat.h
        ${dir}/LinkLabel.cpp ${dir}/LinkLabel.h
        ${dir}/RoundGroupBox.cpp ${dir}/RoundGroupBox.h
        ${dir}/SkinButton.cpp ${dir}/SkinButton.h
        ${dir}/SkinHeaderCtrl.cpp ${dir}/SkinHeaderCtrl.h
        ${dir}/SkinItemDelegate.cpp ${dir}/SkinItemDelegate.h
        ${dir}/SkinStrip.cpp ${dir}/SkinStrip.h
    )
endif()
