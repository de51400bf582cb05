// Carries the calculation-book workbook template as the resource :/CALCBOOK.
