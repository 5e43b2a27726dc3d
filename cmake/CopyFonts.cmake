# Copies the fonts the program ships from Debian's font packages (installed by scripts/setup.sh)
# into DEST, each with its package's licence. Fonts that are not installed are skipped: the
# program then falls back to drawn icons and the system's fonts.
set(_fonts
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf|/usr/share/doc/fonts-material-design-icons-iconfont/copyright|MaterialIcons"
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf|/usr/share/doc/fonts-jetbrains-mono/copyright|JetBrainsMono"
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf|/usr/share/doc/fonts-jetbrains-mono/copyright|JetBrainsMono"
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf|/usr/share/doc/fonts-noto-color-emoji/copyright|NotoColorEmoji")
file(MAKE_DIRECTORY "${DEST}")
foreach(_entry IN LISTS _fonts)
    string(REPLACE "|" ";" _parts "${_entry}")
    list(GET _parts 0 _font)
    list(GET _parts 1 _licence)
    list(GET _parts 2 _name)
    if(EXISTS "${_font}")
        file(COPY "${_font}" DESTINATION "${DEST}")
        if(EXISTS "${_licence}")
            configure_file("${_licence}" "${DEST}/${_name}-LICENSE.txt" COPYONLY)
        endif()
    else()
        message(STATUS "Font not installed, skipped: ${_font}")
    endif()
endforeach()
