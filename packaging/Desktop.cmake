# What puts the game in the desktop's application menu: its desktop entry, its icon in the hicolor
# theme (the SVG and PNGs from 16 to 512 pixels) and its AppStream metainfo. `cmake --install` and
# the Debian package carry them.
set(PC_APP_ID org.example.PocketClinic)
set(pc_packaging ${CMAKE_CURRENT_LIST_DIR})
install(FILES ${pc_packaging}/${PC_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${pc_packaging}/${PC_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${pc_packaging}/icons/pocket-clinic.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME ${PC_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${pc_packaging}/icons/pocket-clinic-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${PC_APP_ID}.png)
endforeach()
