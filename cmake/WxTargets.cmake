# Imported targets for wxWidgets, built from wx-config.
#   wx::base  the non-GUI base library (threads, events, timers, files, config)
#   wx::gui   the GUI libraries the windows need (core, styled text, property grid),
#             and no more: each library linked is loaded at every start-up
# Engine, device and file code link wx::base only, so their tests need no display.

find_program(WX_CONFIG_EXECUTABLE NAMES wx-config wx-config-3.2 REQUIRED)

function(_velk_wx_query out)
  execute_process(COMMAND ${WX_CONFIG_EXECUTABLE} ${ARGN}
                  OUTPUT_VARIABLE _value OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "wx-config ${ARGN} failed")
  endif()
  separate_arguments(_value UNIX_COMMAND "${_value}")
  set(${out} "${_value}" PARENT_SCOPE)
endfunction()

function(_velk_wx_target name)
  _velk_wx_query(_cxxflags --cxxflags ${ARGN})
  _velk_wx_query(_libs --libs ${ARGN})
  set(_includes "")
  set(_defines "")
  set(_options "")
  foreach(flag IN LISTS _cxxflags)
    if(flag MATCHES "^-I(.*)")
      list(APPEND _includes "${CMAKE_MATCH_1}")
    elseif(flag MATCHES "^-DwxUSE_GUI=0$")
      # Base-only code is kept off the GUI library by what it links; the define
      # would break GUI code that includes engine headers.
    elseif(flag MATCHES "^-D(.*)")
      list(APPEND _defines "${CMAKE_MATCH_1}")
    else()
      list(APPEND _options "${flag}")
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_includes}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_includes}"
    INTERFACE_COMPILE_DEFINITIONS "${_defines}"
    INTERFACE_COMPILE_OPTIONS "${_options}"
    INTERFACE_LINK_LIBRARIES "${_libs}")
endfunction()

_velk_wx_target(wx::base base)
_velk_wx_target(wx::gui core base stc propgrid)
