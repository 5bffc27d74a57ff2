# Run as a script at build time: copies the manual page with the project version in its .TH
# line, so that the version is written in one place only (the project() call).
#   cmake -DSOURCE=doc/loopfinder.1 -DOUTPUT=loopfinder.1 -DVERSION=x.y.z -P ManualPage.cmake
file(READ "${SOURCE}" page)
string(REGEX MATCH "(^|\n)\\.TH [^\n]*\"loopfinder [^\"]*\"" title "${page}")
if(NOT title)
    message(FATAL_ERROR "${SOURCE}: no .TH line with a \"loopfinder VERSION\" field")
endif()
string(REGEX REPLACE "\"loopfinder [^\"]*\"$" "\"loopfinder ${VERSION}\"" versioned "${title}")
string(REPLACE "${title}" "${versioned}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
