import { Marked, Tokens, lexer, walkTokens } from 'marked';

/** The characters that HTML text and attributes need escaped. */
export function escapeHtml(text: string): string {
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

function isHttps(href: string): boolean {
  return /^https:\/\//i.test(href);
}

function shallowestHeading(markdown: string): number {
  let shallowest = 6;
  walkTokens(lexer(markdown, { gfm: true }), (token) => {
    if (token.type === 'heading')
      shallowest = Math.min(shallowest, (token as Tokens.Heading).depth);
  });
  return shallowest;
}

/**
 * Release notes (GitHub-flavoured Markdown) as HTML that is safe to insert:
 * headings start at level 4, only https links stay links, images show their
 * text, raw HTML shows as text.
 */
export function renderReleaseNotes(markdown: string): string {
  const shallowest = shallowestHeading(markdown);
  const marked = new Marked({ gfm: true, async: false });
  marked.use({
    renderer: {
      heading({ tokens, depth }: Tokens.Heading) {
        const level = Math.min(6, 4 + depth - shallowest);
        return `<h${level}>${this.parser.parseInline(tokens)}</h${level}>\n`;
      },
      link({ href, title, tokens }: Tokens.Link) {
        const text = this.parser.parseInline(tokens);
        if (!isHttps(href)) return text;
        const titled = title ? ` title="${escapeHtml(title)}"` : '';
        return `<a href="${escapeHtml(href)}"${titled}>${text}</a>`;
      },
      image({ text }: Tokens.Image) {
        return escapeHtml(text);
      },
      html({ text }: Tokens.HTML | Tokens.Tag) {
        return escapeHtml(text);
      },
    },
  });
  return marked.parse(markdown, { async: false });
}
