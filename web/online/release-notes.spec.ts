import { describe, expect, it } from 'vitest';

import { escapeHtml, renderReleaseNotes } from './release-notes';

describe('release notes', () => {
  it.each([
    [
      'headings of levels 1 and 2 become 4 and 5',
      '# One\n\n## Two',
      ['<h4>One</h4>', '<h5>Two</h5>'],
    ],
    [
      'a shallowest heading of level 3 becomes 4',
      '### Three\n\n#### Four',
      ['<h4>Three</h4>', '<h5>Four</h5>'],
    ],
    ['deep headings stop at 6', '# A\n\n###### F', ['<h4>A</h4>', '<h6>F</h6>']],
    [
      'an https link stays a link',
      '[site](https://example.test/a "T")',
      ['<a href="https://example.test/a" title="T">site</a>'],
    ],
    [
      'a link of any letter case',
      '[x](HTTPS://example.test)',
      ['<a href="HTTPS://example.test">x</a>'],
    ],
    ['a plain-http link is its text', '[site](http://example.test/)', ['<p>site</p>']],
    ['a mailto link is its text', '[mail me](mailto:a@example.test)', ['<p>mail me</p>']],
    [
      'a title to escape',
      '[x](https://e.test "a \\"b\\" <c> & \'d\'")',
      ['title="a &quot;b&quot; &lt;c&gt; &amp; &#39;d&#39;"'],
    ],
    ['an image is its text', '![a <cat>](https://e.test/c.png)', ['<p>a &lt;cat&gt;</p>']],
    [
      'a script tag shows as text',
      '<script>alert(1)</script>',
      ['&lt;script&gt;alert(1)&lt;/script&gt;'],
    ],
    ['inline html shows as text', 'a <b>bold</b> word', ['a &lt;b&gt;bold&lt;/b&gt; word']],
    [
      'a www. autolink is not https',
      'see www.example.test now',
      ['<p>see www.example.test now</p>'],
    ],
  ])('%s', (_name, markdown, pieces) => {
    const html = renderReleaseNotes(markdown);
    for (const piece of pieces) expect(html).toContain(piece);
    expect(html).not.toMatch(/<script|<img|<b>/);
  });

  it('escapes the five characters', () => {
    expect(escapeHtml(`&<>"'`)).toBe('&amp;&lt;&gt;&quot;&#39;');
  });
});
