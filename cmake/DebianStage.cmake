# Run by CPack after it has staged the installation under
# CPACK_PACKAGING_INSTALL_PREFIX, before it makes the package: see
# DebianPackage.cmake.

set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
set(installation "${root}${prefix}")
set(linux "${CPACK_VELK_SOURCE_DIR}/dist/linux")
set(doc "${root}/usr/share/doc/${CPACK_PACKAGE_NAME}")

if(NOT EXISTS "${installation}/app")
  message(FATAL_ERROR "no staged installation in ${installation}")
endif()

# Copies a file to a new path, making its folder. (file(INSTALL) would put
# CPack's DESTDIR in front once more.)
function(velk_copy from to)
  get_filename_component(folder "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${from}" "${to}")
endfunction()

# Compresses a file as Debian wants it: best, and without a time stamp.
function(velk_gzip from to)
  get_filename_component(folder "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND gzip -9 -n -c "${from}" OUTPUT_FILE "${to}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${from} failed")
  endif()
endfunction()

# The programs find their installation through their own real path, so a
# link on the PATH is enough.
file(MAKE_DIRECTORY "${root}/usr/bin")
foreach(program velkprog velkprog-cli velkprog-demo)
  if(NOT EXISTS "${installation}/${program}")
    message(FATAL_ERROR "the staged installation lacks ${program}")
  endif()
  file(RELATIVE_PATH target "${root}/usr/bin" "${installation}/${program}")
  file(CREATE_LINK "${target}" "${root}/usr/bin/${program}" SYMBOLIC)
endforeach()

# The folder is the package manager's: the programs write nothing into it.
file(WRITE "${installation}/app/package-managed"
     "This installation belongs to the package manager; users' settings and jobs\n"
     "are kept in their own folders.\n")

# The udev rules and manual pages of the portable copy, where the system looks.
file(GLOB rules "${installation}/udev/*.rules")
foreach(rule IN LISTS rules)
  get_filename_component(name "${rule}" NAME)
  velk_copy("${rule}" "${root}/usr/lib/udev/rules.d/${name}")
endforeach()
file(REMOVE_RECURSE "${installation}/udev")
file(GLOB pages "${installation}/man/man1/*.1")
foreach(page IN LISTS pages)
  get_filename_component(name "${page}" NAME)
  velk_gzip("${page}" "${root}/usr/share/man/man1/${name}.gz")
endforeach()
file(REMOVE_RECURSE "${installation}/man")

# The menu entry, its icon and the command line's completion.
velk_copy("${linux}/velkprog.desktop" "${root}/usr/share/applications/velkprog.desktop")
foreach(size 48 128 256)
  velk_copy("${CPACK_VELK_SOURCE_DIR}/dist/icons/velkprog-${size}.png"
            "${root}/usr/share/icons/hicolor/${size}x${size}/apps/velkprog.png")
endforeach()
velk_copy("${linux}/velkprog-cli.bash-completion"
          "${root}/usr/share/bash-completion/completions/velkprog-cli")

# The package's own documents: the licence, the change log (a package made
# from this tree is its own upstream), and the user manual where users look.
velk_copy("${linux}/copyright" "${doc}/copyright")
# The date is SOURCE_DATE_EPOCH's when it is set, for a reproducible package.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/changelog"
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${CPACK_PACKAGE_VERSION}.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
velk_gzip("${CPACK_TOPLEVEL_DIRECTORY}/changelog" "${doc}/changelog.gz")
file(REMOVE "${CPACK_TOPLEVEL_DIRECTORY}/changelog")
if(EXISTS "${installation}/app/readme.pdf")
  file(RELATIVE_PATH target "${doc}" "${installation}/app/readme.pdf")
  file(CREATE_LINK "${target}" "${doc}/readme.pdf" SYMBOLIC)
endif()
