# Installs the test's one npm package unless it is there; a failure is reported, not fatal, so that the
# page test can skip with a clear message.
if(EXISTS ${DIR}/node_modules/playwright-core/package.json)
    return()
endif()
if(NOT NPM)
    message(STATUS "npm not found: the page test will be skipped")
    return()
endif()
set(ENV{PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD} 1)
execute_process(COMMAND ${NPM} install --no-audit --no-fund --no-package-lock --omit=dev
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result TIMEOUT 180 OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(STATUS "npm install failed (no network?): the page test will be skipped\n${errors}")
endif()
